/*
 * Ties a decoder's lifetime to a lock, and maps planar pixel formats to their NV12 twins for
 * hardware output.
 */
#include "HWDecState.h"

#include "DebugSettings.h"
#include "RecursiveLock.h"

#include <zebmediatypes/PixelFormat.h>

namespace Importer {
namespace {

constexpr int32_t kDefaultMinRepositionDistance = 61;

constexpr std::pair<HostPixelFormat, HostPixelFormat> kNV12Twins[] = {
    {Pixels::kMPEG4Planar_601, Pixels::kNV12_601},
    {Pixels::kMPEG4PlanarFields_601, Pixels::kNV12Fields_601},
    {Pixels::kMPEG4Planar_709, Pixels::kNV12_709},
    {Pixels::kMPEG4PlanarFields_709, Pixels::kNV12Fields_709},
    {Pixels::kMPEG4PlanarFull_709, Pixels::kNV12Full_709},
    {Pixels::kMPEG4PlanarFieldsFull_709, Pixels::kNV12FieldsFull_709},
    {Pixels::kMPEG4PlanarFull_601, Pixels::kNV12Full_601},
    {Pixels::kMPEG4PlanarFieldsFull_601, Pixels::kNV12FieldsFull_601},
};

} // namespace

// The distance is read once here, so a later change of the setting affects only new states.
HWDecState::HWDecState()
    : mMinRepositionDistance(GetDebugDatabaseInt("Pellam.hw_min_repo_dist", kDefaultMinRepositionDistance))
{}

HWDecState::~HWDecState()
{
    const Importer::RecursiveLock guard(lock);
    // Released in the body, while the guard is held; members are destroyed only after the lock is
    // free again.
    decoder.reset();
}

HostPixelFormat MapDecoderPixelFormat(const MPEGDecodeOptions& options, HostPixelFormat format)
{
    if (!options.useHardwarePath || !options.enableNV12) return format;
    // Formats without an entry, NV12 ones included, come back unchanged.
    for (const auto& [planar, twin] : kNV12Twins)
        if (planar == format) return twin;
    return format;
}

} // namespace Importer

// The demux-decode engines of an instance that is opened for video.
#include "MPEGInstance.h"

#include "Diagnostics.h"
#include "EngineSuites.h"
#include "MPEGEngine.h"
#include "MainConceptVideoDemuxDecode.h"
#include "SuiteCache.h"

#include <algorithm>

namespace Importer {

using Brasque::CodecVendor;
using tovrin::kDecoderTrace;
using tovrin::VideoStatus;

// Null unless hardware is chosen and an engine has opened the file.
std::shared_ptr<HWDecState> MPEGInstance::OpenHardwareDecoder()
{
    // Only the video stream goes to an engine; for any other stream the function returns null
    // below.
    mDecodeOptions.enabled = mStream == static_cast<int32_t>(kVideoStream);
    if (!mDecodeOptions.useHardwarePath || !mDecodeOptions.enabled || !mFile) return nullptr;

    auto state = std::make_shared<HWDecState>();
    state->decoder = tovrin::MainConceptVideoDemuxDecode::Create();
    if (!state->decoder) {
        IMPORTER_TRACE(kDecoderTrace, 6, "Decoder instance unavailable for ", Path());
        return nullptr;
    }
    InstallEngineSuites();
    tovrin::MainConceptVideoDemuxDecode& engine = *state->decoder;
    // The distance comes from the same getter as the one that AcquireHardwareDecoderForFrame gives
    // to SelectRecord, so the choice of a record and the engine work from one rule.
    engine.SetMinRepositionDistance(state->GetMinRepositionDistance());

    // Held to the end of the function, so that it covers both the index lookup and the engine's
    // opening of the file.
    const ScopedHostIOAccess hostAccess(GetHostIOFile());
    const CodecSDK::FileAccess access = FileAccessThrough(mFile.get());
    const std::optional<std::u16string> index = FindHardwareVideoIndex(Path());
    // Only a missing result means that there is no index. An empty path still goes to the call
    // with an index, since it stands for an index file without contents.
    const VideoStatus status = index ? engine.InitFromFileAndIndex(mDecodeOptions, Path(), *index, &access)
                                     : engine.InitFromFile(mDecodeOptions, Path(), &access);
    if (status != VideoStatus::Ok) {
        // An engine that declines a file is an ordinary outcome and leaves no trace; other
        // failures do.
        if (status != VideoStatus::Declined)
            IMPORTER_TRACE(kDecoderTrace, 6, "Decoder failed to open file ", Path(), " with status ", status);
        return nullptr;
    }
    // A fresh decoder counts as standing on frame 0, which is also the position key that
    // AcquireHardwareDecoderForFrame gives to its record.
    state->currentFrame = 0;
    state->opened = true;
    return state;
}

void MPEGInstance::InstallEngineSuites()
{
    using tovrin::EngineFrameSuites;
    const void* firstCreator = nullptr;
    // This suite is acquired by name and version into an untyped pointer. On failure the pointer
    // is set back to null, whatever the call left in it.
    if (AcquireSuiteCached(EngineFrameSuites::kFirstCreatorName, EngineFrameSuites::kFirstCreatorVersion,
                           &firstCreator) != Status::Ok)
        firstCreator = nullptr;
    tovrin::InstallEngineFrameSuites({.frames = GetMPEGEngineServices().frames,
                                      .cache = CachedSuite<QpixCacheSuite>(),
                                      .creator = CachedSuite<QpixCreator2Suite>(),
                                      .firstCreator = firstCreator});
}

// Picks a record with SelectRecord, using the hardware distance, and opens a further decoder only
// when that finds none good enough. Without a frame, or with no hardware decoder open, it answers
// with the instance's own decoder or null.
HWDecState* MPEGInstance::AcquireHardwareDecoderForFrame(int32_t frame)
{
    if (frame == MPEGInstanceRecord::kNoFrame || !mHardware) return mHardware.get();
    if (const auto selected = SelectRecord(frame, mHardware->GetMinRepositionDistance())) {
        const MPEGInstanceRecord& record = MarkAsUsedLast(*selected);
        // The chosen record may hold only an SDK state; the instance's own decoder then serves the
        // frame.
        return (record.hardware ? record.hardware : mHardware).get();
    }
    IMPORTER_TRACE(kDecoderTrace, 6, "Creating MPEGInfoHW ", mRecords.size(), " on frame ", frame,
                   " of file ", Path());
    std::shared_ptr<HWDecState> state = OpenHardwareDecoder();
    // A failed extra open is no error, as the first decoder can still reach the frame.
    if (!state) return mHardware.get();
    // The record has no SDK state, so Sleep and Wake skip it and FindRecord answers with the
    // current state in its place. It still counts towards the limit on records.
    return mRecords.emplace_back(MPEGInstanceRecord{nullptr, 0, std::move(state)}).hardware.get();
}

void MPEGInstance::CloseHardwareDecoders()
{
    ReleaseHardwareDecoders();
    IMPORTER_TRACE(kDecoderTrace, 6, "Closed hardware decoder instances");
}

// Drops the decoders but keeps the records, whose SDK states may still be in use. A decoder is
// destroyed once its last shared pointer is gone, so one that a caller still holds lives on.
void MPEGInstance::ReleaseHardwareDecoders()
{
    for (MPEGInstanceRecord& record : mRecords) {
        if (record.hardware) IMPORTER_TRACE(kDecoderTrace, 6, "Closing decoder instance on file ", Path());
        record.hardware.reset();
    }
    mHardware.reset();
}

CodecVendor MPEGInstance::GetDecoderVendor() const
{
    return mHardware ? mHardware->decoder->GetDecoderVendor() : CodecVendor::Default;
}

CodecVendor MPEGInstance::GetDecoderVendorOrSoftware() const
{
    const CodecVendor vendor = GetDecoderVendor();
    return vendor == CodecVendor::Default ? CodecVendor::MainConcept : vendor;
}

} // namespace Importer

/*
 * Turns the numeric colour codes of Canon and ProRes RAW clips into display names and into a
 * colour description of the picture, by lookup in constant tables. The Canon name and the
 * description draw on the same two tables, so a new gamut or gamma needs one entry to serve both.
 * Reading the settings themselves is left to a reader registered at run time, which the process
 * holds once.
 */
#include <Brasque/RawUtilities.h>

#include "CodecRegistry.h"

#include <Ostrel/PixelFormats.h>
#include <PixelFormatTable.h>

#include <algorithm>

namespace Brasque {
namespace {

struct CanonGamut {
    uint32_t code;
    std::string_view name;
    PrimariesCode primaries;
};

constexpr CanonGamut kCanonGamuts[] = {
    {1, "Cinema Gamut", PrimariesCode::CinemaGamut},
    {2, "BT.2020", PrimariesCode::BT2020},
    {3, "DCI-P3", PrimariesCode::DCIP3},
    {4, "BT.709", PrimariesCode::BT709},
};

struct CanonGamma {
    uint32_t code;
    std::string_view name;
    TransferCode transfer;
    bool keepsGamut = true; // the looks made for a display are described as plain Rec. 709
    // False only for PQ with the OOTF on, where the values already stand for light from a display.
    bool isSceneReferred = true;
};

constexpr CanonGamma kCanonGammas[] = {
    {2, "BT.709", TransferCode::BT709},
    {3, "Wide DR", TransferCode::BT709, false},
    {4, "DCI", TransferCode::BT709, false},
    {5, "Canon Log 2", TransferCode::CanonLog2},
    {6, "Canon Log 3", TransferCode::CanonLog3},
    {0x20001, "PQ (OOTF Off)", TransferCode::PQ},
    {0x20002, "PQ (OOTF On)", TransferCode::PQ, true, false},
};

// A code is the position counted from 1, so the order must stay: 7 gives "S-Gamut3/S-Log3".
constexpr std::string_view kProResRawColorSpaces[] = {
    "BT.709",         "BT.2020 HLG",   "Cinema Gamut/C-Log2", "D-Gamut/D-Log",
    "Rec.2020/N-Log", "V-Gamut/V-Log", "S-Gamut3/S-Log3",     "S-Gamut3.Cine/S-Log3"};

template <class Entry, size_t kCount>
const Entry* FindCode(const Entry (&table)[kCount], uint32_t code)
{
    const Entry* entry = std::ranges::find(table, code, &Entry::code);
    return entry != std::end(table) ? entry : nullptr;
}

CanonAsShotReader& RegisteredAsShotReader()
{
    // Built at the first call, so even a registration during static initialisation finds it ready.
    static CanonAsShotReader reader;
    return reader;
}

} // namespace

void RegisterCanonAsShotReader(CanonAsShotReader reader)
{
    RegisteredAsShotReader() = std::move(reader);
}

zebcore::utility::Guid GetCanonMetadataBoxUuid()
{
    return *zebcore::utility::Guid::Parse("85c0b687-820f-11e0-8111-f4ce462b6a48");
}

bool GetCanonAsShotSettings(const CodecContext& clip, std::span<const uint8_t> frameMetadata,
                            CanonRawSettings& settings)
{
    const CanonAsShotReader& read = RegisteredAsShotReader();
    // With no reader registered this is false and the settings stay as they were.
    return read && read(clip, frameMetadata, settings);
}

vmxSEIColorCodesRec GetSEIColorCodesFromOpaqueData(const CanonRawSettings& settings, HostPixelFormat format)
{
    const CanonGamut* gamut = FindCode(kCanonGamuts, settings.colorSpace);
    const CanonGamma* gamma = FindCode(kCanonGammas, settings.gamma);
    const auto pixels = HostPixels::Describe(format);
    // Gamut 1 with gamma 5 keeps Cinema Gamut, but with gamma 3 it becomes BT.709. An unknown
    // gamma also gives BT.709 for both, and counts as from a camera.
    return {.primaries = gamut && gamma && gamma->keepsGamut ? gamut->primaries : PrimariesCode::BT709,
            .transfer = gamma ? gamma->transfer : TransferCode::BT709,
            .matrix = MatrixCode::Identity,
            .bitDepth = Ost::ChannelBitDepthToEncodingBitDepth(pixels.depth),
            .isFullRange = pixels.IsFullRange(),
            .isRGB = !pixels.IsYUV(),
            .isFromCamera = !gamma || gamma->isSceneReferred};
}

std::string RawKwrUtility::FromCanonRawColorSpaceToString(uint32_t colorSpace, uint32_t gamma)
{
    const CanonGamut* knownGamut = FindCode(kCanonGamuts, colorSpace);
    const CanonGamma* knownGamma = FindCode(kCanonGammas, gamma);
    // Half a name is never given: 1 and 5 make "Cinema Gamut/Canon Log 2", 1 and 99 an empty
    // string.
    if (!knownGamut || !knownGamma) return {};
    return std::string(knownGamut->name) + "/" + std::string(knownGamma->name);
}

std::string RawKwrUtility::FromProResRawColorSpaceToString(uint32_t colorSpace)
{
    // Zero must be turned away here, since the unsigned subtraction below would wrap.
    if (colorSpace == 0 || colorSpace > std::size(kProResRawColorSpaces)) return {};
    return std::string(kProResRawColorSpaces[colorSpace - 1]);
}

} // namespace Brasque

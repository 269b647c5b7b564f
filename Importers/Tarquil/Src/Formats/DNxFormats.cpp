/*
 * Works out the pixel formats of a DNx clip in two stages. The first combines the metadata helper
 * with the legacy alpha kind and builds an offer list: a deep format if there is one, an 8-bit
 * format beside or instead of it, and pass-through last. The second takes the format already
 * chosen in a frame's record and may replace it, depending on the size queried.
 */
#include "DNxFormats.h"

#include "Diagnostics.h"
#include "PixelDescription.h"

#include <Brasque/DNx.h>
#include <Ostrel/PixelFormats.h>

namespace Tarquil {

namespace {

HostPixelFormat ShallowDNxFormat(bool isRGB, bool hasAlpha)
{
    if (isRGB) return hasAlpha ? Pixels::kBGRA8 : Pixels::kBGRX8;
    return hasAlpha ? Pixels::kVUYA8_709 : Pixels::kUYVY8_709;
}

std::optional<HostPixelFormat> DeepDNxFormat(int32_t compressionID, bool isRGB, bool hasAlpha)
{
    if (!isRGB) return hasAlpha ? Pixels::kVUYAFloat_709 : Pixels::kV210_709;
    if (Brasque::IsDNxHR_444(compressionID)) return hasAlpha ? Pixels::kBGRA16 : Pixels::kBGRX16;
    if (Brasque::IsDNx4441080P(compressionID)) return hasAlpha ? Pixels::kBGRAFloat : Pixels::kRGB10;
    constexpr Importer::AssertionSource kSource{"Importers/Tarquil/Src/QTNativeIFrameReader", 1774};
    Importer::ReportAssertion(kSource, "Tarquil::QTNativeIFrameReader::DeterminePixelFormats", "false");
    return std::nullopt;
}

} // namespace

DNxPixelFormats GetDNxPixelFormats(const AvidQTMetaHelper& meta, FourCC codec, DNxHDAlphaType legacyAlpha)
{
    const bool hasLegacyAlpha = legacyAlpha != DNxHDAlphaType::None;
    const bool hasAlpha = hasLegacyAlpha || meta.GetHasAlpha();
    const bool isRGB = meta.GetIsRGB() || legacyAlpha == DNxHDAlphaType::Compressed;
    const bool isForcedTo8Bits =
        isRGB && Importer::GetDebugDatabaseBool("Tarquil.ForceDeepDNxHD709DecodeTo8bit", false);
    // With no value here the clip falls back to 8 bits. That covers shallow clips, RGB clips under
    // the debug setting, and RGB clips whose compression ID DeepDNxFormat doesn't recognise.
    const auto deep = meta.GetIsDeep() && !isForcedTo8Bits
                          ? DeepDNxFormat(meta.GetDNxHDCompressionID(), isRGB, hasAlpha)
                          : std::nullopt;

    DNxPixelFormats formats{
        .hasAlpha = hasAlpha, .hasLegacyAlpha = hasLegacyAlpha, .is422 = !isRGB && !hasAlpha};
    if (deep) formats.offered.push_back(*deep);
    // A deep clip without alpha gets the 8-bit format as well once decimation is on, since reduced
    // sizes need it. A deep YUV clip then offers kV210_709, kUYVY8_709 and pass-through, in that
    // order.
    if (!deep || (!hasAlpha && IsDNxDecimationEnabled()))
        formats.offered.push_back(ShallowDNxFormat(isRGB, hasAlpha));
    if (!hasAlpha || meta.IsADHRVersion2() || meta.GetIsDNxHR())
        formats.offered.push_back(Pixels::PassThroughOf(codec));
    return formats;
}

HostPixelFormat SelectDNxPixelFormat(const AvidQTMetaHelper& meta, const QT::VideoDescription& description,
                                     const FrameDescriptorRec& record)
{
    const HostPixelFormat chosenFormat = record.chosenFormat;
    const auto chosen = Ost::SDKToKlsPixelFormat(chosenFormat);
    const bool isFullSize =
        record.queriedWidth == description.width && record.queriedHeight == description.height;
    if (!Importer::PixelDescription::IsYUV(chosen))
        return !isFullSize && !meta.GetHasAlpha() ? Pixels::kBGRX8 : chosenFormat;
    const bool isHQX = Brasque::IsDNxHR_HQX(meta.GetDNxHDCompressionID());
    // Full-size HQX is raised to 10 bits. For a 1920x1080 clip with kUYVY8_709 chosen, a query for
    // 1920x1080 gives kV210_709, while one for 960x540 keeps kUYVY8_709.
    return isHQX && isFullSize && !Importer::PixelDescription::HasAlpha(chosen) ? Pixels::kV210_709
                                                                                : chosenFormat;
}

bool IsDNxDecimationEnabled()
{
    return Importer::GetDebugDatabaseBool("Tarquil.DNx.EnableDecimation", false);
}

} // namespace Tarquil

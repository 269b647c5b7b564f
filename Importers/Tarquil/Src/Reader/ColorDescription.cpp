/*
 * Works out a clip's colour codes in DescribeColor and decides whether the host gets them. The
 * camera's metadata comes first, and the track's colour atom is consulted when that metadata
 * doesn't give both transfer and primaries. Colour-managed ProRes raw then gets fixed codes. For
 * other codecs the host's needs decide, and the bit depth, range and colour model are added last
 * from the pixel format.
 */
#include "ColorDescription.h"

#include "CodecFamilies.h"
#include "DebugSettings.h"
#include "MovieMetadata.h"
#include "PixelDescription.h"
#include "RawFormats.h"

#include <Ostrel/PixelFormats.h>
#include <Vxm/Application.h>

#include <algorithm>

namespace Tarquil {

namespace {

struct CaptureGamma {
    std::string_view name;
    TransferCode transfer;
    PrimariesCode primaries;
};

// Names are compared whole and with their case, so "s-log3" doesn't match "s-log3-cine". Each pair
// of codes is listed under two names.
constexpr CaptureGamma kCaptureGammas[] = {
    {"s-log2", TransferCode::SLog2, PrimariesCode::SGamut},
    {"others8", TransferCode::SLog2, PrimariesCode::SGamut},
    {"s-log3", TransferCode::SLog3, PrimariesCode::SGamut3},
    {"util4", TransferCode::SLog3, PrimariesCode::SGamut3},
    {"s-log3-cine", TransferCode::SLog3, PrimariesCode::SGamut3Cine},
    {"util5", TransferCode::SLog3, PrimariesCode::SGamut3Cine},
};

bool Mentions(std::string_view text, std::string_view word)
{
    return text.find(word) != std::string_view::npos;
}

void ParseCaptureGammaEquation(std::string_view name, vmxSEIColorCodesRec& codes)
{
    const auto* gamma = std::ranges::find(kCaptureGammas, name, &CaptureGamma::name);
    // An unknown name leaves the codes unspecified, and the colour atom gets its turn.
    if (gamma == std::end(kCaptureGammas)) return;
    codes.transfer = gamma->transfer;
    codes.primaries = gamma->primaries;
}

// Transfer and primaries may stand on different lines, so the codes are gathered over the whole
// text.
void ParsePanasonicColorMetadata(std::string_view text, vmxSEIColorCodesRec& codes)
{
    for (const std::string_view line : TokenizeMetadataText(text, "\n")) {
        if (Mentions(line, "V-Log")) codes.transfer = TransferCode::VLog;
        if (Mentions(line, "V-Gamut")) codes.primaries = PrimariesCode::VGamut;
    }
}

// The codes count as the camera's only when it names both its transfer and its primaries.
vmxSEIColorCodesRec GetCameraColorMetadata(const QT::IQTMovie& movie)
{
    vmxSEIColorCodesRec codes;
    // The second item is read when the first is absent, not when the first holds an unknown name.
    if (const auto name = FindMetadataText(movie, "org.smpte.rdd18.camera.capturegammaequation"))
        ParseCaptureGammaEquation(*name, codes);
    else if (const auto text = FindMetadataText(movie, "com.panasonic.Semi-Pro.metadata.xml"))
        ParsePanasonicColorMetadata(*text, codes);

    // With just one of the two, for instance V-Log without V-Gamut, the codes aren't marked as the
    // camera's, and a colour atom would overwrite them.
    if (codes.transfer != TransferCode::Unspecified && codes.primaries != PrimariesCode::Unspecified) {
        codes.matrix = MatrixCode::BT709;
        codes.isFromCamera = 1;
    }
    return codes;
}

// These handsets record log pictures as BT.2020 without naming a transfer.
bool IsHandsetLog(const QT::IQTMovie& movie, const vmxSEIColorCodesRec& codes)
{
    if (codes.primaries != PrimariesCode::BT2020 || codes.matrix != MatrixCode::BT2020 ||
        codes.transfer != TransferCode::Unspecified)
        return false;
    const auto model = FindMetadataText(movie, "com.apple.quicktime.model");
    return model && Mentions(*model, "iPhone");
}

void ApplyColorAtom(const QT::IQTMovie& movie, const QT::ColorParameters& atom, vmxSEIColorCodesRec& codes)
{
    codes.primaries = PrimariesCode{atom.primaries};
    codes.transfer = TransferCode{atom.transfer};
    codes.matrix = MatrixCode{atom.matrix};
    // All three codes must be in place first, since the test reads them. A log picture found this
    // way counts as the camera's, though its primaries and matrix come from the atom.
    if (IsHandsetLog(movie, codes)) {
        codes.transfer = TransferCode::HandsetLog;
        codes.isFromCamera = 1;
    }
}

bool HostWantsCodes(FourCC codec, const vmxSEIColorCodesRec& codes)
{
    if (IsAnimationCodec(codec)) return true;
    const bool wantsOnlyWideColor = Vxm::GetApplicationType() == Vxm::ApplicationType::Compositor &&
                                    !Ost::ColorSpaceUtils::IsPreNCMFeatureEnabled();
    if (!wantsOnlyWideColor) return FamilyOf(codec) == CodecFamily::ProRes;
    return codes.transfer == TransferCode::PQ || codes.transfer == TransferCode::HLG ||
           codes.primaries == PrimariesCode::BT2020;
}

} // namespace

void SetSampleEncoding(vmxSEIColorCodesRec& codes, HostPixelFormat format)
{
    namespace Description = Importer::PixelDescription;
    const zebmediatypes::PixelFormat description = Ost::SDKToKlsPixelFormat(format);
    codes.bitDepth = Ost::ChannelBitDepthToEncodingBitDepth(Description::DepthOf(description));
    codes.isFullRange = Description::IsFullRange(description);
    codes.isRGB = !Description::IsYUV(description);
}

std::optional<vmxSEIColorCodesRec> DescribeColor(const QT::IQTMovie& movie, const QT::IQTTrack* track,
                                                 const VideoInfo& video)
{
    vmxSEIColorCodesRec codes = GetCameraColorMetadata(movie);
    if (!codes.isFromCamera && track) {
        // A track is asked for its atom only if it can be read. If the camera has settled the
        // codes, the track isn't looked at.
        if (!track->IsReadable()) return std::nullopt;
        if (const auto& atom = track->GetDescription().video.color) ApplyColorAtom(movie, *atom, codes);
    }

    // Developed raw frames are linear, so the codes found above no longer describe them. Just the
    // mark that they came from the camera is carried over. This comes before the host's test, so
    // these codes are returned in any application.
    if (IsProResRawCodec(video.codec) && IsProResRawColorManaged()) {
        constexpr uint32_t kDevelopedBitDepth = 16;
        return vmxSEIColorCodesRec{.primaries = PrimariesCode::BT709,
                                   .transfer = TransferCode::Linear,
                                   .matrix = MatrixCode::BT709,
                                   .bitDepth = kDevelopedBitDepth,
                                   .isFromCamera = codes.isFromCamera};
    }
    if (!HostWantsCodes(video.codec, codes)) return std::nullopt;
    SetSampleEncoding(codes, video.FirstPixelFormat());
    return codes;
}

} // namespace Tarquil

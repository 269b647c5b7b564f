// The pixel formats of ProRes clips: which are offered, whether samples may be passed through untouched, and
// which format suits a request of a given size and quality.
#pragma once

#include <HostSDK/Records.h>
#include <Pondrel/SampleDescription.h>
#include <zebmediatypes/PixelFormat.h>

namespace Tarquil {

// What the movie, as opposed to the frames, says about a ProRes track.
struct ProResWrapper {
    FourCC codec = FourCC::None;
    int32_t height = 0;
    bool depthHasAlpha = false;
    QT::ColorParameters color{};
    QT::ByteSpan alphaDescription{}; // the payload of 'ALFA'
    std::optional<FieldType> fieldType{};
    bool hasEmbeddedLook = false;
};

struct ProResSource {
    bool is422 = true;
    bool hasAlpha = false;
    bool isRec601 = false;
    bool allowsPassThrough = false;

    bool operator==(const ProResSource&) const = default;
};

// Passing through copies frames without their wrapper, so it is allowed only where the two agree.
ProResSource AnalyzeProResSource(const ProResWrapper& wrapper, std::span<const uint8_t> firstSample);

struct ProResPixelFormats {
    FourCC codec = FourCC::None;
    std::vector<HostPixelFormat> offered;
    std::optional<HostPixelFormat> decoded; // the one that keeps all that a decoder produces
    std::optional<HostPixelFormat> tenBit;  // only for 4:2:2
};

ProResPixelFormats GetProResPixelFormats(FourCC codec, const ProResSource& source);

// Puts a deep format in place of an 8-bit one when the request's quality asks for it and its size allows it.
void SelectClipFrameDescriptor(const ProResPixelFormats& formats, FrameDescriptorRec& record,
                               int32_t sourceWidth, int32_t sourceHeight);

// Whether the picture can be decoded with its sides halved this many times.
bool CanDecodeAtDraftSize(FourCC codec, zebmediatypes::PixelFormat format, int32_t width, int32_t height,
                          int32_t level);

} // namespace Tarquil

// A generated movie's video samples, and a decompressor set up for them as an importer would.
#pragma once

#include "Ffmpeg.h"
#include "TestPicture.h"

#include <Brasque/CodecFactory.h>
#include <Brasque/CodecSettings.h>
#include <Pondrel/SampleDescription.h>

namespace Testing {

struct CodedClip {
    // `filters` follow a moving test pattern of that size, and `encoding` chooses the codec.
    CodedClip(const std::string& name, const std::string& size, const std::string& encoding,
              const std::string& filters = "null", int frames = 2);

    Brasque::DecompressorPtr Begin(Brasque::CodecType codec) const;
    // ffmpeg's decode of every frame.
    std::vector<Bytes> Expected(const std::string& arguments) const;

    std::filesystem::path path;
    QT::VideoDescription video;
    std::vector<Bytes> samples;
    Brasque::CodecParams params;
    zebcore::proplist::PropList properties;
};

// A host frame that is disposed of with this object.
class OwnedFrame {
public:
    explicit OwnedFrame(const FrameFormat& format);

    Qpix Get() const { return mFrame.get(); }
    TestPicture Picture() const;

private:
    std::shared_ptr<QpixObject> mFrame;
};

// Nothing when the decode fails. What follows the sample in memory isn't zero, as in a read of whole sectors.
std::optional<TestPicture> Decode(Brasque::DecompressorBase& decompressor, const Bytes& sample,
                                  const FrameFormat& format);

// A clip's own colour table, as a decompressor of indexed Animation takes it.
inline Brasque::CodecParams PaletteParams(std::span<const uint32_t> palette)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(palette.data());
    return {bytes, bytes + palette.size_bytes()};
}

// Alpha that rises to the right and downwards.
inline const std::string kWithAlpha = "format=gbrap,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='160*X/W+90*Y/H'";

} // namespace Testing

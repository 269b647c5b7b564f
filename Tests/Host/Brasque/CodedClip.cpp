/*
 * Has ffmpeg write a movie and reads it back through the QuickTime parser, so that a test gets its
 * samples as an importer would. Begin sets up a decompressor from the clip's size, params and
 * properties, which a test may change first. Decode then puts one sample into a host frame, and
 * Expected gives ffmpeg's pictures of the same movie to compare with.
 */
#include "CodedClip.h"

#include "HostFrames.h"

#include <Plenar/Plenar.h>
#include <Pondrel/IPondrel.h>

#include <gtest/gtest.h>

namespace Testing {

using namespace Brasque;

CodedClip::CodedClip(const std::string& name, const std::string& size, const std::string& encoding,
                     const std::string& filters, int frames)
    : path(GeneratedClip("brasque-" + name + ".mov", "-f lavfi -i testsrc2=s=" + size + ",format=gbrp," +
                                                         filters + " -frames " + std::to_string(frames) +
                                                         " " + encoding))
{
    const auto movie = QT::MakeParser()->OpenMovie(path.u16string()).value;
    const QT::TrackRef track = movie->GetTracks().front();
    video = track->GetDescription().video;
    const Bytes file = ReadBytes(path);
    // The sample offsets count from the start of the file, so the whole file is read. The table is
    // named in the loop's head to keep it alive while its records are visited.
    for (const auto table = track->GetSamples().value; const QT::SampleRecord& sample : table)
        samples.emplace_back(&file[sample.fileOffset], &file[sample.fileOffset] + sample.size);
    properties.Set(Property::kVideoBitDepth, video.depth);
    params = PaletteParams(video.palette);
}

DecompressorPtr CodedClip::Begin(CodecType codec) const
{
    DecompressorPtr decompressor;
    // AVC-Intra is asked of another vendor than the rest.
    const CodecVendor vendor = codec == kCodecAVCIntra ? CodecVendor::MainConcept : CodecVendor::Default;
    if (CodecFactory::MakeDecompressor(codec, decompressor, vendor) != CodecErrorType::None)
        throw std::runtime_error("no such decompressor");
    // GoogleTest's ASSERT macros can't be used in a function that returns a value, so a failure is
    // noted here and the decompressor returned all the same.
    EXPECT_EQ(
        decompressor->BeginDecompression({video.width, video.height, Pixels::kBGRA8}, params, properties),
        CodecErrorType::None);
    return decompressor;
}

std::vector<Bytes> CodedClip::Expected(const std::string& arguments) const
{
    // Passthrough keeps ffmpeg from repeating or dropping frames to even out the rate. Raw frames
    // are of one size, so the output divides by the number of samples.
    const Bytes all = FfmpegOutput(path, "-vsync passthrough " + arguments + " -f rawvideo");
    const size_t size = all.size() / samples.size();
    std::vector<Bytes> frames;
    for (size_t index = 0; index < samples.size(); ++index)
        frames.emplace_back(&all[index * size], &all[index * size] + size);
    return frames;
}

OwnedFrame::OwnedFrame(const FrameFormat& format)
    : mFrame(Pln::NewQpixFromPlenar(Host::CreatePictureFrame({format})), Pln::DisposeQpixFromPlenar)
{}

TestPicture OwnedFrame::Picture() const
{
    const Pln::PlenarPtr frame = Pln::GetPlenarFromQpix(Get());
    const FrameFormat format = frame->Format();
    return {format.pixelFormat, format.width, format.height, frame->Pixels()};
}

std::optional<TestPicture> Decode(DecompressorBase& decompressor, const Bytes& sample,
                                  const FrameFormat& format)
{
    Bytes withSlack(sample.size() + zebcore::allocator::RecycledMemory::kSlack, 0xEE);
    std::ranges::copy(sample, withSlack.begin());
    const OwnedFrame frame(format);
    Qpix slot = frame.Get();
    // The span ends with the sample itself, and the 0xEE bytes lie just behind it.
    const CompressedSample bytes{std::span(withSlack).first(sample.size()), true};
    if (decompressor.DecompressPixels(bytes, format, slot, {}) != CodecErrorType::None) return std::nullopt;
    return frame.Picture();
}

} // namespace Testing

// A fixture with movies for the demux-decode engine, and a decompressor that completes as hardware does.
#pragma once

#include "CodecRegistry.h"
#include "FaultCountdown.h"
#include "ImporterTest.h"
#include "MainConceptVideoDemuxDecode.h"
#include "Sound.h"

#include <zebmediatypes/PixelFormat.h>

namespace Testing {

using Engine = tovrin::MainConceptVideoDemuxDecode;
using tovrin::DisplayIndex;
using tovrin::VideoStatus;

inline constexpr uint32_t kClipFrames = 30;
inline constexpr uint32_t kGroupFrames = 10;
inline const std::string kPattern = "-f lavfi -i testsrc2=s=100x70:r=25:d=1.2 ";
inline const std::string kX264 = "-c:v libx264 -g 10 -bf 3 -sc_threshold 0 -b_strategy 0 ";
inline constexpr FrameFormat kClipFormat{100, 70, Pixels::kNV12_709};

// Closed groups of ten frames, with B-frames.
std::filesystem::path H264Clip();

// Decodes in software on a thread of its own, and only while the gate is open.
struct LateDecoding {
    LateDecoding(Brasque::CodecType codec, Brasque::CodecVendor vendor);
    ~LateDecoding();

    std::shared_ptr<zebcore::threads::Gate> gate = std::make_shared<zebcore::threads::Gate>();
    std::shared_ptr<Host::FaultCountdown> refusal = std::make_shared<Host::FaultCountdown>();

private:
    Brasque::CodecType mCodec;
    Brasque::CodecVendor mVendor;
};

class EngineTest : public ImporterTest {
protected:
    EngineTest();
    ~EngineTest() override;

    // With a cache pool of its own for the requests that follow.
    std::shared_ptr<Engine> OpenEngine(const std::filesystem::path& movie,
                                       Brasque::CodecVendor vendor = Brasque::CodecVendor::MainConcept);
    static void MapOneToOne(Engine& engine);
    // Takes ffmpeg's decode as what frames must be.
    void Expect(const std::filesystem::path& movie, const std::string& pixelFormat = "nv12");

    tovrin::FrameRequest RequestFor(uint32_t frame, bool noWait = false) const;
    VideoStatus Queue(Engine& engine, uint32_t frame);
    ::testing::AssertionResult IsFrame(const Importer::Frame& frame, uint32_t index) const;
    ::testing::AssertionResult Decodes(Engine& engine, uint32_t index);
    Importer::Frame Cached(uint32_t index) const;
    Importer::Frame NewFrame() const { return Importer::Frame::Create(mFormat, {1, 1}); }

    Importer::MPEGDecodeOptions mOptions{.allowHEVC = true, .allowMPEG4Visual = true, .enabled = true};
    FrameFormat mFormat = kClipFormat;
    Bytes mExpected;
    PoolID mPool = 1;
};

} // namespace Testing

// The fixture for tests that enter where a host does. A program that uses it links the target TestModule, so
// that the module is built with it.
#pragma once

#include "AsyncClip.h"
#include "Files.h"
#include "FrameBytes.h"
#include "FrameReader.h"
#include "TestPicture.h"

#include <gtest/gtest.h>

namespace Testing {

// What a clip's frames must be.
struct ExpectedFrames {
    Bytes bytes{};                // all frames, one after the other, as Client::TopDownBytes gives them
    FrameFormat request{};        // zeros: the clip's size, its first format
    HostPixelFormat comparedAs{}; // when set, each frame is converted to this format first
    double tolerance = 0;         // for a frame's mean difference, byte by byte
};

// A row of a table of clips. Give INSTANTIATE_TEST_SUITE_P testing::PrintToStringParamName() for the names.
struct VideoCase {
    std::string name;
    std::string encode; // ffmpeg's arguments that make the movie
    HostPixelFormat format{};
    std::string decode; // and those that make the expected frames from it, such as "-pix_fmt uyvy422"
    double tolerance = 0;
    HostPixelFormat comparedAs{};

    friend void PrintTo(const VideoCase& clip, std::ostream* text) { *text << clip.name; }
};

// The module is started up for each test, with an empty frame cache and a media cache of its own. At the
// end no frame, host block or host string may be left, and the host's hooks and configuration are reset.
// Debug settings, and whatever the module keeps for the life of the process, are not.
class ImporterTest : public ::testing::Test {
protected:
    ImporterTest();
    ~ImporterTest() override;

    // Starts it on first use, so that a test can refuse suites or change the configuration before.
    const Client::Module& Module();
    Client::Clip Open(const std::filesystem::path& movie, uint32_t stream = kVideoStream)
    {
        return {Module(), movie, stream};
    }

    // Reads the movie forwards, backwards and shuffled, synchronously and asynchronously, each time through a
    // clip of its own. All must give the same bytes, and forward playback must never fall back.
    void ExpectFramesInAnyOrder(const std::filesystem::path& movie, const ExpectedFrames& expected);
    void ExpectFramesInAnyOrder(const VideoCase& clip);

    ScratchFolder mScratch;
    const std::filesystem::path mCacheFolder = mScratch / "media cache";

private:
    std::optional<Client::Module> mModule;
};

// The result in the ImportError that the call throws, or Ok.
HostResult ResultOf(const std::function<void()>& call);

} // namespace Testing

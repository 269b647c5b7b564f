// The driver's commands. Each gets the movie's first stream, writes to standard output, and throws when it
// fails.
#pragma once

#include "Clip.h"
#include "FrameOrder.h"

namespace Driver {

struct FramesOptions {
    std::optional<Client::FrameOrder> order;
    bool async = false;
    HostPixelFormat format = HostPixelFormat::Any;
    std::string rawFile;
    std::string pngFolder;
};

struct AudioOptions {
    std::optional<uint32_t> stream;
    int64_t start = 0;
    std::optional<int64_t> count;
    std::string rawFile;
    std::string wavFile;
};

void RunInfo(const Client::Clip& clip, const std::string& fileAsGiven);
void RunDescribe(const Client::Clip& clip);
void RunFrames(const Client::Clip& clip, const FramesOptions& options);
void RunAudio(const Client::Clip& clip, const AudioOptions& options);
void RunCaptions(const Client::Clip& clip);
void RunSettings(const Client::Clip& clip);

// For a command that opens a window. The selector could only answer that something went wrong.
void RequireDisplay();

} // namespace Driver

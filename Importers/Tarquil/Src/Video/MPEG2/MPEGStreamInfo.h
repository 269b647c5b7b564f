// The description of an MPEG-2 stream for a host that takes its pictures without having them decoded.
#pragma once

#include "MPEGDependencies.h"

#include <zebmediatypes/PixelFormat.h>

#include <string>

namespace Tarquil {

struct MPEGStreamInfo {
    HostPixelFormat pixelFormat{}; // in which to ask for the pictures
    uint32_t bitRate = 0;
    bool isIFrameOnly = false;
    std::vector<StorageSpan> storageFrames;
    uint64_t estimatedStreamSize = 0;
    int64_t origin = 0; // the entry of frame 0
};

std::u16string StreamInfoToJSON(const MPEGStreamInfo& info);

// The contents of a '@MIX' frame: the byte length of the JSON text in 64 bits, then the text in UTF-16.
std::vector<uint8_t> StreamInfoToBytes(const MPEGStreamInfo& info);

} // namespace Tarquil

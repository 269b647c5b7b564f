// The description of an MPEG-2 stream for a host that takes its pictures without having them decoded.
#pragma once

#include "MPEGDependencies.h"

#include <zebcore/Serialization.h>
#include <zebmediatypes/PixelFormat.h>

#include <span>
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

// A member of such a description for each kind of value that it holds. StreamInfoToJSON writes its own.
namespace StreamInfoMembers {
using zebcore::serialization::Object;
void AddAsSigned(Object& object, std::string key, int32_t value);
void AddAsUnsigned(Object& object, std::string key, uint32_t value);
void AddUnsigned64(Object& object, std::string key, uint64_t value);
void AddBoolean(Object& object, std::string key, bool value);
// Each span as a pair.
void AddStorageFrames(Object& object, std::string key, std::span<const StorageSpan> spans);
} // namespace StreamInfoMembers

// The contents of a '@MIX' frame: the byte length of the JSON text in 64 bits, then the text in UTF-16.
std::vector<uint8_t> StreamInfoToBytes(const MPEGStreamInfo& info);

} // namespace Tarquil

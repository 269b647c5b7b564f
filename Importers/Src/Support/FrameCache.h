// The host's frame cache, through which every asynchronous frame reaches the host. The cache takes a
// reference of its own. Without the suite, adding answers false and nothing is found.
#pragma once

#include "Frame.h"

#include <optional>

namespace Importer {

// The kinds that keyed adds and look-ups pass. A look-up of any kind finds frames of every kind.
inline constexpr uint32_t kAnyKind = 0xFFFFFFFF;
inline constexpr uint32_t kCompressedKind = 4; // the bytes of a sample, copied into a pass-through frame

struct FrameKey {
    PoolID pool = 0;
    int32_t index = 0;
    zebcore::utility::Guid colorSpace{};
    std::span<const uint8_t> settings{};
    uint32_t clipID = kVideoStream;
    uint32_t kind = kAnyKind;
};

namespace FrameCache {

bool Add(const FrameKey& key, const Frame& frame);
Frame Find(const FrameKey& key, std::span<const FrameFormat> formats);

// Frames that are the same in every colour space and have no settings, of any kind.
bool AddPlain(PoolID pool, int32_t index, const Frame& frame, uint32_t clipID = kVideoStream);
Frame FindPlain(PoolID pool, int32_t index, std::span<const FrameFormat> formats,
                uint32_t clipID = kVideoStream);

// Bytes as they were read from the file. The size is the one that the buffer was made with.
bool AddRaw(PoolID pool, uint32_t key, const Frame& buffer);
Frame FindRaw(PoolID pool, uint32_t key, size_t size);

bool AddNamed(const GuidText& name, const Frame& buffer);
Frame FindNamed(const GuidText& name);

} // namespace FrameCache

// Tells the host that an asynchronous request will not put its frame into the cache.
void ReportFrameFailure(PoolID pool, int64_t frameTime, const FrameFormat& format,
                        std::span<const uint8_t> settings);

} // namespace Importer

// What the owner of a demux-decode engine asks for.
#pragma once

#include "FrameCache.h"
#include "VideoStatus.h"

#include <Ostrel/BinaryData.h>

namespace tovrin {

struct PlayRecord {
    // The host's three modes of continuous play; any other value is a single frame.
    enum class Mode : uint32_t { Still = 0, Preroll = 3, Playing = 4, Scrubbing = 5 };

    Mode mode = Mode::Still;
    double ratio = 1; // the share of the frames that have been on time
    double rate = 1;  // negative in reverse

    bool IsContinuous() const { return mode >= Mode::Preroll && mode <= Mode::Scrubbing; }
    bool IsReverse() const { return (mode == Mode::Preroll || mode == Mode::Playing) && rate < 0; }
};

// All of a frame's key in the host's cache but its number.
struct CachePlace {
    PoolID pool = 0;
    uint32_t clipID = kVideoStream;
    Ost::BinaryData keyData{};
    uint32_t cacheValue = Importer::kAnyKind; // the kind that keyed adds and look-ups pass
    zebcore::utility::Guid identity{};

    Importer::Frame FindFrameInCache(uint32_t frameNumber, const FrameFormat& format) const
    {
        return Importer::FrameCache::Find(KeyOf(frameNumber), {&format, 1});
    }
    void AddFrameToCache(uint32_t frameNumber, const Importer::Frame& frame) const
    {
        Importer::FrameCache::Add(KeyOf(frameNumber), frame);
    }

private:
    Importer::FrameKey KeyOf(uint32_t frameNumber) const
    {
        return {pool, static_cast<int32_t>(frameNumber), identity, keyData.Bytes(), clipID, cacheValue};
    }
};

struct FrameRequest {
    DisplayIndex display;
    uint32_t frameNumber = 0; // under which the frame is cached
    CachePlace cache{};
    bool noWait = false; // the frame goes into the cache instead of the caller's buffer
    bool skipMapping = false;
    bool fullResolution = true;
    PlayRecord play{};
    bool convertColor = false;
    bool postProcessFlag = false;
};

// Says under which frame numbers a picture is cached: it may change the first, and answers how many there
// are.
using FrameMapper = std::function<int32_t(DisplayIndex display, const Ost::BinaryData& keyData,
                                          uint32_t& frameNumber, uint32_t requestedFrameNumber)>;

// Runs on the decompressor's thread, before a frame goes into the cache.
using FramePostProcessor = std::function<void(const Importer::Frame& frame, bool flag)>;

} // namespace tovrin

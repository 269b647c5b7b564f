// Serves the host's audio requests from a reader of raw samples. It converts one window of the stream at a
// time to interleaved floats, which can live in the host's frame cache, and copies requests out of that.
// For one thread at a time.
#pragma once

#include "Frame.h"
#include "SampleFormat.h"

#include <HostSDK/Records.h>

#include <functional>
#include <optional>
#include <vector>

namespace Importer {

class AudioHandler {
public:
    // 8-bit samples are signed in the big-endian kind.
    enum class SampleKind : uint32_t {
        Integer = 0, // with unsigned 8-bit samples
        Float = 1,
        NoConversion = 2,
        IntegerBigEndian = 3,
        FloatBigEndian = 4,
        IntegerWithSigned8 = 5,
    };

    // Reads up to that many frames into the buffer and says how many it got.
    using ReadCallback = std::function<HostResult(int64_t start, uint32_t frames, std::span<uint8_t> raw,
                                                  uint32_t& framesRead)>;

    // How far a request has got.
    struct Progress {
        int64_t position = 0;
        uint32_t remaining = 0;
        uint32_t written = 0;
    };

    static constexpr int32_t kSilent = -1;
    static constexpr uint32_t kRawBytesPerChannel = 64 << 10;

    // ---- Configuration. The channels and bytesPerSample come first, since the rest depends on them.

    int64_t streamLength = -1;
    uint32_t bytesPerSample = 2;
    bool sequentialOnly = false;
    ReadCallback readCallback;

    void SetChannelMap(uint32_t sourceChannels, uint32_t destinationChannels);
    // The source's channels are those of L, R, C, LFE, Ls and Rs whose bits are set; 0 means all, in order.
    void SetChannelMap(uint32_t channelMask);
    void SelectSourceChannel(uint32_t channel);
    void SelectSourceChannelPair(uint32_t firstChannel);
    void SetRawBufferSize(size_t bytes);
    // Answers the format chosen, or Unsupported and keeps the old one.
    SampleFormat SetSampleFormat(SampleKind kind);
    // From now on windows are kept in the host's cache, if the host has the suites for that. The tag tells a
    // file's streams apart.
    void SetCacheSuites(const GuidText& fileIdentity, uint32_t tag);

    void SetUserValue(uint32_t value) { mUserValue = value; }
    uint32_t GetUserValue() const { return mUserValue; }
    uint32_t GetSourceChannels() const { return mSourceChannels; }
    bool IsCacheUsable() const;

    // ---- Requests

    // What lies before the start or past the end of the stream is silence.
    HostResult Serve(const imImportAudioRec7& request);

    // Its steps.
    static uint32_t FramesBeforeStart(int64_t position, uint32_t frames);
    int64_t ResolveStartPosition(int64_t requested);
    uint32_t ClampToStreamLength(uint32_t frames, int64_t start) const;
    // Copies what the window holds of the request.
    void TransferFromAudioBuffer(float* const* channels, Progress& progress) const;
    // Loads the window that begins there. After an error or EndOfData every later load answers OutOfMemory.
    HostResult TransferToAudioBuffer(int64_t start);

private:
    static constexpr int64_t kNoPosition = -1;
    static constexpr uint32_t kGuard = 0x45B158;

    size_t WindowSamples() const { return size_t{mWindowCapacity} * mSourceChannels; }
    std::span<float> GetNormalizedBufferPointer(BufferAccess access) const;
    GuidText ComputeNormalizedBufferKey(int64_t start) const;
    bool LookUpCachedBuffer(int64_t start);
    void PrepareNormalizedBuffer();
    void StoreNormalizedBuffer() const;
    void ReleaseCachedBuffer();

    uint32_t mSourceChannels = 0;
    std::vector<int32_t> mChannelMap; // for each destination channel, its source channel or kSilent
    SampleFormat mFormat = SampleFormat::Signed16;
    uint32_t mUserValue = 0;
    int64_t mNextPosition = kNoPosition;
    bool mUsable = true;

    std::vector<uint8_t> mRawBuffer;
    uint32_t mWindowCapacity = 0; // in frames
    int64_t mWindowStart = 0;
    uint32_t mWindowFrames = 0;
    std::span<float> mWindow; // in one of the next two
    Frame mCachedBuffer;
    std::vector<float> mPrivateBuffer;

    std::optional<GuidText> mFileIdentity;
    uint32_t mCacheTag = 0;
    uint32_t mGuard = kGuard;
};

} // namespace Importer

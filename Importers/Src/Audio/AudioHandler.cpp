#include "AudioHandler.h"

#include "AudioKernelDispatch.h"
#include "FrameCache.h"
#include "IdentifierHash.h"
#include "SuiteCache.h"
#include "Text.h"

#include <zebcore/Profiling.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <ranges>

namespace Importer {
namespace {

using SampleKind = AudioHandler::SampleKind;

constexpr FrameFormat kWindowFormat{1, 1, "@aud"_pixels};
constexpr size_t kMaskedSpeakers = 6;

constexpr std::pair<SampleKind, SampleFormat> kFormatsOfKinds[] = {
    {SampleKind::Integer, SampleFormat::Unsigned8},
    {SampleKind::Integer, SampleFormat::Signed16},
    {SampleKind::Integer, SampleFormat::Signed24},
    {SampleKind::Integer, SampleFormat::Signed32},
    {SampleKind::Float, SampleFormat::Float32},
    {SampleKind::Float, SampleFormat::Float64},
    {SampleKind::IntegerBigEndian, SampleFormat::Signed8},
    {SampleKind::IntegerBigEndian, SampleFormat::Signed16BigEndian},
    {SampleKind::IntegerBigEndian, SampleFormat::Signed24BigEndian},
    {SampleKind::IntegerBigEndian, SampleFormat::Signed32BigEndian},
    {SampleKind::FloatBigEndian, SampleFormat::Float32BigEndian},
    {SampleKind::IntegerWithSigned8, SampleFormat::Signed8},
    {SampleKind::IntegerWithSigned8, SampleFormat::Signed16},
    {SampleKind::IntegerWithSigned8, SampleFormat::Signed24},
    {SampleKind::IntegerWithSigned8, SampleFormat::Signed32},
};

} // namespace

void AudioHandler::SetChannelMap(uint32_t sourceChannels, uint32_t destinationChannels)
{
    mSourceChannels = sourceChannels;
    mChannelMap.assign(destinationChannels, kSilent);
    std::iota(mChannelMap.begin(), mChannelMap.begin() + std::min(sourceChannels, destinationChannels), 0);
}

void AudioHandler::SetChannelMap(uint32_t channelMask)
{
    if (channelMask == 0) return std::iota(mChannelMap.begin(), mChannelMap.end(), 0);
    uint32_t source = 0;
    for (size_t speaker = 0; speaker < mChannelMap.size(); ++speaker) {
        const bool isFed =
            speaker < kMaskedSpeakers && (channelMask >> speaker & 1) && source < mSourceChannels;
        mChannelMap[speaker] = isFed ? static_cast<int32_t>(source++) : kSilent;
    }
}

void AudioHandler::SelectSourceChannel(uint32_t channel)
{
    mChannelMap = {static_cast<int32_t>(channel)};
}

void AudioHandler::SelectSourceChannelPair(uint32_t firstChannel)
{
    mChannelMap = {static_cast<int32_t>(firstChannel), static_cast<int32_t>(firstChannel + 1)};
}

void AudioHandler::SetRawBufferSize(size_t bytes)
{
    mRawBuffer.resize(bytes);
    const size_t frameBytes = size_t{mSourceChannels} * bytesPerSample;
    mWindowCapacity = frameBytes == 0 ? 0 : static_cast<uint32_t>(bytes / frameBytes);
    mWindowFrames = 0;
    mNextPosition = kNoPosition;
}

SampleFormat AudioHandler::SetSampleFormat(SampleKind kind)
{
    if (kind == SampleKind::NoConversion) return mFormat = SampleFormat::NoConversion;
    for (const auto& [itsKind, format] : kFormatsOfKinds)
        if (itsKind == kind && BytesPerSample(format) == bytesPerSample) return mFormat = format;
    return SampleFormat::Unsupported;
}

void AudioHandler::SetCacheSuites(const GuidText& fileIdentity, uint32_t tag)
{
    const bool hasSuites =
        CanUseFrames() && CachedSuite<QpixCreator2Suite>() && CachedSuite<QpixCacheSuite>();
    mFileIdentity = hasSuites ? std::optional(fileIdentity) : std::nullopt;
    mCacheTag = tag;
}

bool AudioHandler::IsCacheUsable() const
{
    return mFileIdentity && mChannelMap.size() <= mSourceChannels;
}

HostResult AudioHandler::Serve(const imImportAudioRec7& request)
{
    // What lies before the stream's start is silence, as is what lies past its end, and a request that
    // straddles the start hears the stream from frame 0 on.
    const std::span channels(request.buffers.Get(), mChannelMap.size());
    const uint32_t before = FramesBeforeStart(request.position, request.frameCount);
    for (float* channel : channels)
        std::fill_n(channel, before, 0.0f);
    if (before == request.frameCount && before > 0) return HostResult::Ok;

    const int64_t start = ResolveStartPosition(before > 0 ? int64_t{0} : request.position.Get());
    Progress progress{start, start < 0 ? 0 : ClampToStreamLength(request.frameCount - before, start), before};
    if (progress.remaining == 0) progress.position = kNoPosition;

    while (progress.remaining > 0) {
        TransferFromAudioBuffer(request.buffers, progress);
        const HostResult load =
            progress.remaining > 0 ? TransferToAudioBuffer(progress.position) : HostResult::Ok;
        if (load == HostResult::EndOfData) break;
        if (load != HostResult::Ok) return load;
    }
    for (float* channel : channels)
        std::fill(channel + progress.written, channel + request.frameCount.Get(), 0.0f);
    mNextPosition = progress.position;
    return HostResult::Ok;
}

uint32_t AudioHandler::FramesBeforeStart(int64_t position, uint32_t frames)
{
    if (position >= 0) return 0;
    return position <= -int64_t{frames} ? frames : static_cast<uint32_t>(-position);
}

int64_t AudioHandler::ResolveStartPosition(int64_t requested)
{
    if (sequentialOnly && requested == 0) mNextPosition = 0;
    return sequentialOnly || requested < 0 ? mNextPosition : requested;
}

uint32_t AudioHandler::ClampToStreamLength(uint32_t frames, int64_t start) const
{
    return start >= streamLength ? 0 : static_cast<uint32_t>(std::min<int64_t>(frames, streamLength - start));
}

void AudioHandler::TransferFromAudioBuffer(float* const* channels, Progress& progress) const
{
    const zebcore::debug::CodeProfiler profiler("AudioHandler::TransferFromAudioBuffer");
    if (progress.position < mWindowStart || progress.position - mWindowStart >= mWindowFrames) return;
    const auto first = static_cast<uint32_t>(progress.position - mWindowStart);
    const uint32_t frames = std::min(progress.remaining, mWindowFrames - first);
    const float* source = &mWindow[size_t{first} * mSourceChannels];

    if (std::ranges::equal(mChannelMap, std::views::iota(0, static_cast<int32_t>(mSourceChannels)))) {
        AudioKernelDispatch::Deinterleave({channels, mSourceChannels}, source, frames, progress.written);
    } else {
        for (size_t c = 0; c < mChannelMap.size(); ++c) {
            float* destination = channels[c] + progress.written;
            if (static_cast<uint32_t>(mChannelMap[c]) < mSourceChannels)
                CopyChannel(destination, source + mChannelMap[c], frames, mSourceChannels);
            else
                std::fill_n(destination, frames, 0.0f);
        }
    }
    progress = {progress.position + frames, progress.remaining - frames, progress.written + frames};
}

HostResult AudioHandler::TransferToAudioBuffer(int64_t start)
{
    const zebcore::debug::CodeProfiler profiler("AudioHandler::TransferToAudioBuffer");
    if (!mUsable) return HostResult::OutOfMemory;
    mWindowStart = start;
    ReleaseCachedBuffer();
    if (LookUpCachedBuffer(start)) return HostResult::Ok;

    mUsable = false;
    PrepareNormalizedBuffer();
    uint32_t framesRead = 0;
    const HostResult result = readCallback(start, mWindowCapacity, mRawBuffer, framesRead);
    if (result != HostResult::Ok) return result;
    mWindowFrames = std::min(framesRead, mWindowCapacity);
    if (mWindowFrames == 0) return HostResult::EndOfData;
    mUsable = true;

    AudioKernelDispatch::Convert(mFormat, mWindow.data(), mRawBuffer.data(),
                                 size_t{mWindowFrames} * mSourceChannels);
    StoreNormalizedBuffer();
    return HostResult::Ok;
}

// Empty unless the cached buffer's memory can be had and holds a whole window.
std::span<float> AudioHandler::GetNormalizedBufferPointer(BufferAccess access) const
{
    const std::span<uint8_t> bytes = mCachedBuffer.Bytes(access);
    if (bytes.size() < WindowSamples() * sizeof(float)) return {};
    return {reinterpret_cast<float*>(bytes.data()), WindowSamples()};
}

GuidText AudioHandler::ComputeNormalizedBufferKey(int64_t start) const
{
    IdentifierHash hash("AudioHandler Cached Normalized AudioBuffer");
    hash.Add(start).Add(static_cast<uint32_t>(WindowSamples())).Add(*mFileIdentity).Add(mCacheTag);
    return GuidToText(hash.Result());
}

bool AudioHandler::LookUpCachedBuffer(int64_t start)
{
    if (!IsCacheUsable()) return false;
    mCachedBuffer = FrameCache::FindNamed(ComputeNormalizedBufferKey(start));
    mWindow = GetNormalizedBufferPointer(BufferAccess::Read);
    if (mWindow.empty()) return false;
    mWindowFrames = mWindowCapacity;
    return true;
}

void AudioHandler::PrepareNormalizedBuffer()
{
    ReleaseCachedBuffer();
    // A new host buffer holds stale bytes, which only a conversion would replace.
    if (IsCacheUsable() && mFormat != SampleFormat::NoConversion) {
        mCachedBuffer = Frame::CreateCustom(kWindowFormat, {1, 1}, WindowSamples() * sizeof(float));
        mWindow = GetNormalizedBufferPointer(BufferAccess::ReadWrite);
    }
    if (!mWindow.empty()) return;
    mCachedBuffer = {};
    mPrivateBuffer.resize(WindowSamples());
    mWindow = mPrivateBuffer;
}

// A cached window doesn't say how many frames it has, so only full ones go in.
void AudioHandler::StoreNormalizedBuffer() const
{
    if (mCachedBuffer && mWindowFrames == mWindowCapacity)
        FrameCache::AddNamed(ComputeNormalizedBufferKey(mWindowStart), mCachedBuffer);
}

void AudioHandler::ReleaseCachedBuffer()
{
    // Disposing of a handle from overwritten memory would spread the damage to the host.
    if (mGuard != kGuard) std::abort();
    mWindowFrames = 0;
    mWindow = {};
    mCachedBuffer = {};
}

} // namespace Importer

/*
 * Opens the audio of a file through an MPEGInstance and feeds its samples to an audio handler.
 * Open checks the stream, describes it to the host and sets up the handler, which later pulls
 * samples through OnAudioHandlerCallback. That callback reads through ReadSamples, which seeks
 * only when the SDK's position can't be relied on. The instance is either the reader's own, which
 * it opens, sleeps and wakes itself, or a shared one that its owner opens, with a lock around each
 * read.
 */
#include "MainConceptAudioReader.h"

#include "Diagnostics.h"
#include "MPEGEngine.h"
#include "RecursiveLock.h"
#include "SuiteCache.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace Importer {
namespace {

using CodecSDK::AudioType;

constexpr uint32_t kStereoChannels = 2;
constexpr uint32_t kSurroundChannels = 6;
constexpr uint32_t kSurroundMask = 0b111111;
// The fourth bit is clear, which leaves five bits for the five channels of the stream.
constexpr uint32_t kSurroundMaskWithoutLFE = 0b110111;

constexpr AudioType kUncompressedTypes[] = {AudioType::PCM, AudioType::DVDPCM, AudioType::AES3,
                                            AudioType::BroadcastPCM, AudioType::TransportPCM};

// A file is of one kind, so only one of the counts is in use.
int64_t CountStreams(const mpegInInfo& stream)
{
    for (const uint32_t count :
         {stream.audioStreamCount, stream.privateStreamCount, stream.surroundStreamCount,
          stream.programStreamCount, stream.transportStreamCount, stream.exchangeStreamCount})
        if (static_cast<int32_t>(count) > 0) return count;
    return 0;
}

AudioSampleType SampleTypeOf(const mpegInInfo& stream)
{
    // A type outside the list is reported as compressed, whatever its bit depth. For the listed
    // ones, depths other than 24 and 32 are reported as 16-bit.
    if (std::ranges::count(kUncompressedTypes, stream.audioType.Get()) == 0)
        return AudioSampleType::Compressed;
    switch (stream.bitsPerSample) {
    case 24: return AudioSampleType::Signed24;
    case 32: return AudioSampleType::Signed32;
    default: return AudioSampleType::Signed16;
    }
}

bool AllowsRandomAccess(AudioType type)
{
    const bool isAAC = type == AudioType::AAC || type == AudioType::AACWithHeaders;
    // AAC needs both settings, other types only the general one.
    return IsAllAudioRandomAccess() && (!isAAC || IsAACAudioRandomAccess());
}

} // namespace

// Nothing is opened in the SDK until Open is called.
MainConceptAudioReader::MainConceptAudioReader(const std::u16string& path)
    : mInstance(std::make_shared<MPEGInstance>(path, MPEGInstance::Purpose::Audio)), mOwnsInstance(true)
{}

MainConceptAudioReader::MainConceptAudioReader(std::shared_ptr<MPEGInstance> instance,
                                               std::shared_ptr<zebcore::threads::RecursiveMutex> lock)
    : mInstance(std::move(instance)), mOwnsInstance(false), mLock(std::move(lock))
{}

AudioType MainConceptAudioReader::GetAudioType() const
{
    return CurrentInfo() ? CurrentInfo()->audioType.Get() : AudioType::None;
}

HostResult MainConceptAudioReader::Open(const FileAccessRec* file, imFileInfoRec8* info)
{
    if (!mInstance || !file || !info) return HostResult::CreationFailed;
    // A shared instance must have been opened by its owner already; otherwise there is no current
    // state and the open fails below.
    if (mOwnsInstance) {
        const HostResult opened = mInstance->Open({.stream = static_cast<int32_t>(info->clipID)});
        if (opened != HostResult::Ok) return opened;
    }
    const mpegInInfo* stream = CurrentInfo();
    if (!stream || !stream->audioAvail) return HostResult::CreationFailed;
    // This also catches the AC3 files that the allocation marked as having audio only to let them
    // through.
    if (stream->audioType == AudioType::AC3) return HostResult::AudioTypeRefused;

    // The handler may hold a window of the stream that was open before.
    mHandler = AudioHandler();
    // Set in advance; SetUpChannels clears it to say that the sound can't be used, which is then
    // not an error.
    info->hasAudio = true;
    const HostResult result = SetUpChannels(*stream, *info);
    // Only the flag ends the set-up here. A result such as MoreStreams or NoSuchStream is kept and
    // returned after the rest is done.
    if (!info->hasAudio) return result;
    if (!SetUpSamples(*stream, *info)) {
        info->hasAudio = false;
        return HostResult::CreationFailed;
    }
    SetUpCache(file->path, info->clipID);
    return result;
}

HostResult MainConceptAudioReader::SetUpChannels(const mpegInInfo& stream, imFileInfoRec8& info)
{
    const uint32_t channels = stream.channelCount;
    const bool isSurround = stream.surroundStreamCount && channels > kStereoChannels;
    // Surround sound is taken with five or six channels only. Four or eight, for example, leave
    // the file without audio, but the answer is still Ok.
    if (isSurround && channels != kSurroundChannels && channels != kSurroundChannels - 1) {
        info.hasAudio = false;
        return HostResult::Ok;
    }
    // Five channels are presented to the host as six, and the mask below leaves out the slot that
    // the stream lacks.
    info.channelCount = isSurround ? kSurroundChannels : channels;
    mHandler.SetChannelMap(channels, info.channelCount);
    if (isSurround)
        mHandler.SetChannelMap(channels == kSurroundChannels ? kSurroundMask : kSurroundMaskWithoutLFE);
    if (stream.surroundStreamCount || stream.audioType == AudioType::None) return HostResult::Ok;

    // With three streams, clip 0 leaves two after it and answers MoreStreams, clip 2 leaves none
    // and answers Ok, and clip 3 gives -1, so there is no such stream.
    const int64_t streamsAfter = CountStreams(stream) - 1 - info.clipID;
    if (streamsAfter < 0) return HostResult::NoSuchStream;
    return streamsAfter > 0 ? HostResult::MoreStreams : HostResult::Ok;
}

bool MainConceptAudioReader::SetUpSamples(const mpegInInfo& stream, imFileInfoRec8& info)
{
    using Kind = AudioHandler::SampleKind;
    mHandler.bytesPerSample = stream.bitsPerSample / CHAR_BIT;
    const SampleFormat format =
        mHandler.SetSampleFormat(stream.samplesAreFloat ? Kind::Float : Kind::Integer);
    if (format == SampleFormat::Unsupported || stream.channelCount == 0) return false;

    info.sampleFrames = stream.audioLength;
    info.sampleRate = static_cast<float>(stream.sampleRate);
    info.sampleType = SampleTypeOf(stream);
    // Only compressed sound can be limited to sequential reading; the host and the handler are
    // told the same.
    mHandler.sequentialOnly =
        info.sampleType == AudioSampleType::Compressed && !AllowsRandomAccess(stream.audioType);
    info.audioIsSequentialOnly = mHandler.sequentialOnly;

    mHandler.streamLength = static_cast<int64_t>(stream.audioLength);
    // Sized by the channels of the stream, not by those shown to the host, as the raw buffer takes
    // what the SDK delivers.
    mHandler.SetRawBufferSize(size_t{stream.channelCount} * AudioHandler::kRawBytesPerChannel);
    // The callback holds a plain pointer to this reader, so the handler must not call it after the
    // reader is gone.
    mHandler.readCallback = std::bind_front(&MainConceptAudioReader::OnAudioHandlerCallback, this);
    return true;
}

void MainConceptAudioReader::SetUpCache(const char16_t* path, uint32_t clipID)
{
    // As in FinishAllocation, the media cache is left alone under host I/O. The clip number goes
    // with the content key, because the streams of one file share that key.
    if (!path || mInstance->IsHostIOActive()) return;
    if (const auto media = CachedMedia::Identify(CachedSuite<MediaAcceleratorSuite>(), path))
        mHandler.SetCacheSuites(media->contentKey, clipID);
}

HostResult MainConceptAudioReader::OnAudioHandlerCallback(int64_t position, uint32_t frames,
                                                          std::span<uint8_t> raw, uint32_t& framesRead)
{
    // The lock is held over the read and the update of the position. A reader without one goes
    // unlocked.
    std::optional<RecursiveLock> lock;
    if (mLock) lock.emplace(*mLock);
    const HostResult result = ReadSamples(position, frames, raw.data(), framesRead);
    // After 512 frames from position 1000 the next read is expected at 1512. A failed or empty
    // read leaves the position unknown, so the next one seeks.
    mNextReadPosition = result == HostResult::Ok && framesRead > 0 ? position + framesRead : kMustSeek;
    return result;
}

HostResult MainConceptAudioReader::ReadSamples(int64_t position, uint32_t frames, uint8_t* destination,
                                               uint32_t& framesRead)
{
    namespace Vendor = CodecSDK::FileImporter;
    framesRead = 0;
    mpegInInfo* stream = CurrentInfo();
    if (!stream || mInstance->isClosedForReading) return HostResult::BadFile;

    // The owner of a shared instance says, through the reposition flag, when another reader has moved it.
    if (stream != mLastInfo || position != mNextReadPosition || mInstance->needsReposition) {
        mLastInfo = stream;
        // Cleared before the seek is known to work; if it fails, the callback's kMustSeek makes
        // the next read seek again.
        mInstance->needsReposition = false;
        if (const Vendor::Result sought = Vendor::SeekAudio(*stream, position);
            sought != Vendor::Result::Ok) {
            IMPORTER_TRACE("MainConceptAudioReader", 5, "Error Occurred in Reading MainConcept Audio");
            // The SDK's code is handed on by value as the host's.
            return static_cast<HostResult>(sought);
        }
    }
    const int64_t end = std::min(mHandler.streamLength, static_cast<int64_t>(stream->audioLength));
    // Never asks for samples past the end: with an end of 48000, position 47900 and 512 frames,
    // 100 are wanted. From the end on it is 0, and the read succeeds with no frames.
    const auto wanted = static_cast<uint32_t>(std::clamp<int64_t>(end - position, 0, frames));
    const int32_t read = wanted > 0 ? Vendor::ReadAudio(*stream, destination, wanted) : 0;
    // A negative count is the SDK's error, and framesRead stays 0.
    if (read < 0) return HostResult::Error;
    framesRead = read;
    return HostResult::Ok;
}

void MainConceptAudioReader::Sleep()
{
    // The position is forgotten for a shared instance too, so the first read after waking seeks.
    mNextReadPosition = kMustSeek;
    mLastInfo = nullptr;
    if (mOwnsInstance && mInstance) mInstance->Sleep();
}

void MainConceptAudioReader::Wake()
{
    if (mOwnsInstance && mInstance) mInstance->Wake();
}

void MainConceptAudioReader::Reset()
{
    // Sleep needs the instance, so it comes before the reset. Others who hold a shared instance
    // keep it, and this reader can't be opened again afterwards.
    Sleep();
    mInstance.reset();
}

} // namespace Importer

// Reads one audio stream straight from a PCM track's chunks. For one thread at a time; the streams of a file
// share only their aggregated reader.
#pragma once

#include "QTNativeAudioAggregatedTrackReader.h"
#include "SampleFormat.h"

#include <HostSDK/Records.h>
#include <Pondrel/IQTTrack.h>

namespace Importer {

// What the host is told of a track's sample format.
AudioSampleType GetSampleFormatCode(FourCC sampleFormat);

class QTNativeAudioTrackReader {
public:
    QTNativeAudioTrackReader() = default;
    ~QTNativeAudioTrackReader();

    // The path names the file that holds the samples. With a single channel, the stream is only that one.
    HostResult Open(std::u16string path, const QT::IQTTrack& track, std::optional<uint32_t> singleChannel,
                    uint32_t streamCount);
    // Frames that the track or the file doesn't have are silence.
    HostResult GetAudio(const imImportAudioRec7& request);
    // Lets go of the file and the buffers until the next read.
    void Quiet();

    // The frames that the file already holds.
    uint64_t GetFrameCount() const { return mAvailableFrames; }
    bool IsFileGrowing() const { return mAvailableFrames != mSampleCount; }
    uint32_t GetChannelCount() const { return mChannelCount; }
    uint32_t GetSampleRate() const { return mSampleRate; }
    AudioSampleType GetSampleFormatCode() const { return Importer::GetSampleFormatCode(mFormatCode); }
    bool HasChannelMap() const { return mHasChannelMap; }

private:
    void ReadDescription(const QT::SoundDescription& sound, std::optional<uint32_t> singleChannel);
    uint64_t CountAvailableFrames(const QT::IQTTrack& track) const;
    HostResult OpenFile();
    HostResult ReadRanges(uint64_t first, uint64_t end, float* const* outputs, size_t outputOffset);
    const uint8_t* ReadBytes(uint64_t offset, size_t size);
    void ConvertSamples(const uint8_t* source, float* const* outputs, size_t outputOffset,
                        size_t frames) const;

    std::u16string mPath;
    uint32_t mChannelCount = 0;
    uint32_t mSampleRate = 0;
    uint32_t mBytesPerFrame = 0;
    FourCC mFormatCode = "unkn"_fourcc;
    SampleFormat mFormat = SampleFormat::Unsupported;
    bool mHasChannelMap = false;
    QT::ChannelMap mSourceOfOutput;

    QT::AudioRanges mRanges;
    uint64_t mSampleCount = 0;
    uint64_t mAvailableFrames = 0;

    Quorn::File mFile;
    uint64_t mFileSize = 0; // 0 until measured
    uint32_t mAlignment = 1;
    std::unique_ptr<zebcore::allocator::RecycledMemory> mReadBuffer;
    std::shared_ptr<QTNativeAudioAggregatedTrackReader> mAggregatedReader;
    int32_t mTrackIndex = -1; // among the aggregated reader's
};

} // namespace Importer

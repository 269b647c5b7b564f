// The reader of one clip. By itself it delivers uncompressed and DV video; the readers of compressed video
// derive from it and share what it has learnt of the movie.
//
// GetInfo comes before any frame request. From then on, any number of host threads may ask for frames,
// cancel, stop and quiet at once, and GetInfo may be asked again, as it is of a growing file. A request
// always has at least one format, and a synchronous one an output.
#pragma once

#include "ClipAudio.h"
#include "ClipFiles.h"
#include "DVFrameData.h"
#include "DialogDataExchange.h"
#include "Frame.h"
#include "IdentifierHash.h"
#include "QTNativeClosedCaptionTrackReader.h"
#include "ReaderSuites.h"
#include "SampleTiming.h"
#include "StreamDecisions.h"
#include "TimecodeTrackData.h"
#include "VideoInfo.h"

#include <zebcore/Threads.h>

namespace Importer {
class AsyncFile;
class AsyncFileFrameReader;
} // namespace Importer

namespace Tarquil {

inline constexpr FourCC kMovieFileType = "MooV"_fourcc;
inline constexpr FourCC kCanonRawFileType = "crm2"_fourcc;

// What the host needs to pass a DNx stream on without decoding it.
struct DNxCodecPrivateData {
    enum class Alpha : uint32_t { Absent = 1, Present = 2 };

    int32_t compressionID = 0;
    Alpha alpha = Alpha::Absent;
    Reserved<24> reserved{};
};
static_assert(sizeof(DNxCodecPrivateData) == 32);

class QTNativeReader {
public:
    QTNativeReader(const HostParams* host, PoolID poolID, QT::MovieRef movie);
    virtual ~QTNativeReader();
    QTNativeReader(const QTNativeReader&) = delete;
    QTNativeReader& operator=(const QTNativeReader&) = delete;

    // ---- The clip and its files

    HostResult SetFilePath(std::u16string path, FourCC fileType);
    void SetExternalReferences(bool hasVideoReferences, bool hasAudioReferences,
                               std::vector<std::u16string> resolvedReferences);
    // Lets go of everything that the next request can make again.
    virtual void Quiet();

    // Deferring a stream is no failure. A second call starts afresh and answers as the first did.
    virtual HostResult GetInfo(const FileAccessRec& file, imFileInfoRec8& info, QT::SampleScope scope,
                               StreamDecisions& decisions);

    const QT::IQTMovie& GetMovie() const;
    const ClipFiles& GetFiles() const { return mFiles; }
    // The file that holds the video samples.
    const std::u16string& GetMediaFilePath() const { return mMediaPath; }
    const VideoInfo& GetVideoInfo() const { return mVideo; }
    ClipAudio& GetAudio() { return mAudio; }

    // ---- How to interpret the pictures

    virtual FourCC GetCodecType() const { return mVideo.codec; }
    // Empty when the track doesn't say.
    virtual std::optional<FieldType> GetFieldType() const;
    HostResult GetPixelFormat(uint32_t index, PixelFormatRec& record) const;
    HostResult GetDecimatedSize(DecimatedSizeRec& record) const;
    virtual HostResult OnSelectClipFrameDescriptor(FrameDescriptorRec& record);

    virtual HostResult GetColorSpace(int32_t index, ColorSpaceRec& record) const;
    virtual HostResult GetColorSpaceFromOpaqueData(const void* settings, ColorSpaceRec& record) const;
    // Leaves the record as it is when the host is to go by its own defaults.
    void GetColorDescription(ColorSpaceRec& record) const;
    // The camera's look, unless it is burned into the pictures, and the colour description.
    HostResult GetEmbeddedLookEffect(uint32_t stream, EmbeddedLookRec& record) const;
    // Overwrites a source-settings record with what the camera was set to.
    virtual bool GetAsShotSourceSettings(std::span<uint8_t> settings);

    // What a source-settings dialog gets its frames from, while the reader lives. Empty without such video.
    std::optional<Dialog::PreviewSource> GetCanonRawPreviewSource();
    std::optional<Dialog::PreviewSource> GetProResRawPreviewSource();

    // ---- Other facts about the clip

    HostResult GetTrackAtomData(TrackAtomRec& record) const;
    HostResult GetTimeInfo(TimeInfoRec& record) const;
    HostResult GetDVRecordingInfo(DVRecordingInfoRec& record) const;
    std::optional<DNxCodecPrivateData> GetDNxHDCodecPrivateData() const;
    // Null for a clip without captions.
    Importer::QTNativeClosedCaptionTrackReader* GetCaptionReader() const { return mCaptionReader.get(); }

    // ---- Frames

    // With CacheOnly, a reader that decodes through the frame cache leaves the frame there.
    enum class Delivery { ToCaller, CacheOnly };
    virtual HostResult GetSourceVideo(const imSourceVideoRec& request, Delivery delivery);

    virtual void PrepareAsyncIO() {}
    // The frame arrives in the host's frame cache.
    virtual HostResult InitiateAsyncIO(const imSourceVideoRec& request);
    virtual HostResult CancelAsyncIO(const imSourceVideoRec& request);
    virtual HostResult StopAsyncIO();

    // 0 for a still image, and when the host can't say.
    int64_t GetTicksPerFrame() const;
    // The nearest frame, never negative, and always 0 of a still image. Empty when the host gives no rate.
    std::optional<int32_t> TimeToFrameIndex(int64_t ticks) const;
    // Times outside the clip find its first or last sample. Empty only without samples.
    std::optional<QT::SampleRecord> FindSampleForFrame(int32_t frame) const;
    std::optional<QT::SampleRecord> FindSampleForTime(uint64_t time) const;

protected:
    // The information call asks these in this order. By the second, the samples, the media path and the
    // video's codec, rate, size and depth are known. It may also state the chroma subsampling.
    virtual bool SupportsCodec(const QT::TrackRef& track, FourCC codec) const;
    virtual std::vector<HostPixelFormat> DeterminePixelFormats();
    virtual std::vector<vmxSEIColorCodesRec> DetermineColorSpaces() const { return {}; }

    // By which the host's decode queue merges and cancels requests. The base reader queues none.
    virtual zebcore::utility::Guid CalculateRequestIdentifier(const imSourceVideoRec& request) const;
    // Adds what all identifiers have in common: the media path, a frame or sample, and the first format.
    Importer::IdentifierHash HashRequest(Importer::IdentifierHash seed, int32_t index,
                                         const imSourceVideoRec& request) const;

    // The media file, opened both ways. Whoever holds the file keeps it open through a Quiet.
    struct OpenMedia {
        std::shared_ptr<Importer::AsyncFileFrameReader> frameReader;
        std::shared_ptr<Importer::AsyncFile> file;
    };
    // Opens the media file if it isn't open; empty when that fails, which the host is told as OpenFailed.
    std::optional<OpenMedia> EnsureAsyncFileFrameReader();

    const ReaderSuites mSuites;
    const PoolID mPoolID;
    const QT::MovieRef mMovie;
    uint32_t mDiskBufferSize = 0; // of the movie's volume

    QT::TrackRef mQTVideoTrack; // null without an enabled one
    QT::SampleTable mSamples;   // of the video, in order of time and in the timescale of mRate
    TrackRate mRate;
    VideoInfo mVideo;

    // Serialises the building of requests, and guards what Quiet lets go of.
    mutable zebcore::threads::RecursiveMutex mReaderLock;

private:
    // In QTNativeReader_GetInfo.cpp
    HostResult NativeReaderGetInfo(imFileInfoRec8& info, QT::SampleScope scope, StreamDecisions& decisions);
    HostResult CheckVideoTrackDecodable(StreamDecisions& decisions) const;
    bool ReadVideoSamples(QT::SampleScope scope);
    bool LocateVideoMedia();
    bool DetermineTiming(QT::SampleScope scope, StreamDecisions& decisions);
    int64_t GetAvailableVideoDurationForFile(QT::SampleScope scope) const;
    void DeterminePictureFormat();
    void ReadDVFrameData();
    bool HasDVFrameData() const { return mDVFrameData && mDVFrameData->aspectPack; }
    uint32_t GetDVFormatCode() const { return mDVFrameData ? mDVFrameData->FormatCode() : 0; }
    void FillVideoFields(imFileInfoRec8& info) const;
    void ReportVideoUsage() const;
    bool OpenCaptions(const QT::TrackRef& track);

    // In QTNativeReader_Frames.cpp
    bool CanMakeFrames() const;
    uint32_t GetAsyncReadBlockSize() const;
    HostResult ReadUncompressedFrame(int32_t frame, HostPixelFormat format, Importer::Frame& output);
    std::shared_ptr<Importer::AsyncFile> CloseMedia();

    // In QTNativeReader_Preview.cpp
    Dialog::PreviewSource MakePreviewSource(Dialog::PreviewSource::RenderCallback* render);
    static Importer::Frame RenderCanonRawPreviewFrame(void* reader, const Dialog::PreviewRequest& request);
    static Importer::Frame RenderProResRawPreviewFrame(void* reader, const Dialog::PreviewRequest& request);

    ClipFiles mFiles;
    ClipAudio mAudio{mFiles, mSuites.basic};
    std::u16string mMediaPath;
    std::optional<DVFrameData> mDVFrameData;
    std::optional<TimecodeTrackData> mTimecode;
    std::unique_ptr<Importer::QTNativeClosedCaptionTrackReader> mCaptionReader;
    std::optional<OpenMedia> mOpenMedia;
};

using ReaderPtr = std::shared_ptr<QTNativeReader>;

} // namespace Tarquil

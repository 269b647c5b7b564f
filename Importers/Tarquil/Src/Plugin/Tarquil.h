// The importer object: one for each clip that the host has opened. It turns selectors into operations of the
// clip's reader.
#pragma once

#include "ReaderFactory.h"
#include "VmxImportModule.h"

namespace Tarquil {

class Tarquil : public VmxImportModule<Tarquil> {
public:
    static std::span<const SelectorRow> Selectors();

    HostResult OpenFile(uint64_t& fileHandle, const FileOpenRec& record);
    HostResult GetFileInfo(const FileAccessRec& file, imFileInfoRec8& info);
    // The reader lives on while an asynchronous importer object holds it.
    HostResult CloseFile();

    // For offering captions to the host as streams of their own, which no selector does. The first converts
    // the clip's captions and answers the file information's new result; the second describes the stream that
    // the record names, and answers whether another follows.
    HostResult ScanCaptionsForFileInfo(imFileInfoRec8& info, bool moreStreamsFollow, HostResult result);
    bool GetCaptionStreamInfo(imFileInfoRec8& info);
    // Canon Cinema RAW Light files are movies too.
    FourCC GetContainerType() const;

    // What the host has learnt of the clip through this object, which no selector asks about again.
    bool WasInformationAsked() const { return mWasInformationAsked; }
    bool IsGrowing() const { return mIsGrowing; }
    const QT::ReferenceMap& GetVideoReferences() const { return mVideoReferences; }
    const QT::ReferenceMap& GetAudioReferences() const { return mAudioReferences; }

private:
    HostResult Quiet();
    HostResult GetTrackAtom(TrackAtomRec& record);
    HostResult GetTimeInfo(TimeInfoRec& record);
    HostResult GetDVRecordingInfo(DVRecordingInfoRec& record);
    HostResult GetCodecPrivateData(CodecPrivateRec& record);

    HostResult GetColorSpace(int32_t index, ColorSpaceRec& record);
    HostResult GetColorSpaceFromOpaqueData(const void* settings, ColorSpaceRec& record);
    HostResult GetEmbeddedLookEffect(uint32_t stream, EmbeddedLookRec& record);
    HostResult GetAsShotSourceSettings(AsShotSettingsRec& record);
    HostResult ShowSourceSettingsDialog(SourceSettingsDialogRec& record);

    HostResult EnumeratePixelFormats(uint32_t index, PixelFormatRec& record);
    HostResult GetDecimatedSize(DecimatedSizeRec& record);
    HostResult SelectClipFrameDescriptor(FrameDescriptorRec& record);
    HostResult GetSourceVideo(imSourceVideoRec& request);
    HostResult CreateAsyncImporter(AsyncImporterRec& record);

    HostResult ImportAudio(imImportAudioRec7& request);
    HostResult GetAudioChannelLayout(AudioChannelLayoutRec& record);

    // In Tarquil_Files.cpp
    HostResult GetFileDescription(FileDescriptionRec& record);
    HostResult GetVideoSampleTable(SampleTableRec& record);
    HostResult GetFileList(FileListRec& record);
    HostResult MoveOrCopyFile(MoveOrCopyRec& record);
    bool MoveFile(const std::u16string& source, const std::u16string& destination);
    bool CopyFile(const std::u16string& source, const std::u16string& destination);
    bool ContinueAt(const std::u16string& path);

    // In Tarquil_Captions.cpp
    HostResult InitiateAsyncClosedCaptionScan(imInitiateAsyncClosedCaptionScanRec& record);
    HostResult GetNextClosedCaption(imGetNextClosedCaptionRec& record);
    HostResult CompleteAsyncClosedCaptionScan(imCompleteAsyncClosedCaptionScanRec& record);
    HostResult GetStoredCaptionData(const void* file, StoredCaptionDataRec& record);

    bool HasKnownFileType() const { return mFileType == kMovieFileType || mFileType == kCanonRawFileType; }
    bool DeliversVideo() const { return mReader && mHasVideo; }
    bool DeliversAudio() const { return mReader && mHasAudio; }
    const HostMemory& Memory() const { return Importer::Required(mHostParams).Memory(); }

    CreatedReader BuildReader() const;
    HostResult OpenReader();
    bool ResolveReferences(QTNativeReader& reader, const MovieReferences& references) const;
    bool PrepareSourceSettings(const FileAccessRec& file, imFileInfoRec8& info) const;
    template <typename Settings>
    bool AttachSourceSettings(imFileInfoRec8& info) const;
    void CompleteVideoInfo(imFileInfoRec8& info, HostResult result) const;

    std::u16string mPath;
    PoolID mPoolID = 0;
    FourCC mFileType = FourCC::None;
    ReaderPtr mReader;
    std::string mCaptionData;

    // As the parser found them when the reader was built for the open.
    QT::ReferenceMap mVideoReferences;
    QT::ReferenceMap mAudioReferences;

    // What the last information call left to the importer.
    bool mWasInformationAsked = false;
    uint32_t mClipID = kVideoStream;
    bool mHasVideo = false;
    bool mHasAudio = false;
    bool mIsGrowing = false;
};

} // namespace Tarquil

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

private:
    HostResult Quiet();
    HostResult GetTrackAtom(TrackAtomRec& record);
    HostResult GetTimeInfo(TimeInfoRec& record);
    HostResult GetDVRecordingInfo(DVRecordingInfoRec& record);
    HostResult GetCodecPrivateData(CodecPrivateRec& record);

    HostResult GetColorSpace(int32_t index, ColorSpaceRec& record);
    HostResult GetColorSpaceFromOpaqueData(const void* settings, ColorSpaceRec& record);
    HostResult GetAsShotSourceSettings(AsShotSettingsRec& record);

    HostResult EnumeratePixelFormats(uint32_t index, PixelFormatRec& record);
    HostResult GetDecimatedSize(DecimatedSizeRec& record);
    HostResult SelectClipFrameDescriptor(FrameDescriptorRec& record);
    HostResult GetSourceVideo(imSourceVideoRec& request);
    HostResult CreateAsyncImporter(AsyncImporterRec& record);

    bool HasKnownFileType() const { return mFileType == kMovieFileType || mFileType == kCanonRawFileType; }
    bool DeliversVideo() const { return mReader && mHasVideo; }
    const HostMemory& Memory() const { return Importer::Required(mHostParams).Memory(); }

    CreatedReader BuildReader() const;
    HostResult OpenReader();
    bool PrepareSourceSettings(const FileAccessRec& file, imFileInfoRec8& info) const;
    template <typename Settings>
    bool AttachSourceSettings(imFileInfoRec8& info) const;
    void CompleteVideoInfo(imFileInfoRec8& info, HostResult result) const;

    std::u16string mPath;
    PoolID mPoolID = 0;
    FourCC mFileType = FourCC::None;
    std::vector<std::u16string> mResolvedReferences;
    ReaderPtr mReader;

    // What the last information call left to the importer.
    bool mHasVideo = false;
    bool mHasAudio = false;
};

} // namespace Tarquil

/*
 * Carries out the host's requests for one open clip by checking what the clip can deliver and
 * passing the work to its reader. OpenFile builds the reader and CloseFile lets go of it;
 * GetFileInfo, called in between, records whether video and audio are delivered here. The requests
 * for frames, audio, times and DV data depend on those flags, so they are turned down until the
 * information has been asked for. Source settings live in host memory inside the host's record,
 * and are created, checked by their type and edited here.
 */
#include "Tarquil.h"

#include "AsyncTarquil.h"
#include "CanonRawSetupDialog.h"
#include "CodecDescription.h"
#include "CodecFamilies.h"
#include "DVCodecs.h"
#include "Diagnostics.h"
#include "DialogParent.h"
#include "ProResRawSetupDialog.h"
#include "SuiteCache.h"
#include "Text.h"

#include <HostSDK/SourceSettings.h>
#include <zebcore/FileUtils.h>

#include <cstring>

namespace Tarquil {

namespace {

// 4374c860-32dc-4e16-aa17-0f8ebe6f10d4
constexpr zebcore::utility::Guid kCodecPrivateGuid{
    {0x43, 0x74, 0xc8, 0x60, 0x32, 0xdc, 0x4e, 0x16, 0xaa, 0x17, 0x0f, 0x8e, 0xbe, 0x6f, 0x10, 0xd4}};

// The answers that tell the host why the clip isn't ours, and so must reach it as they are.
bool IsRejection(HostResult result)
{
    using enum HostResult;
    // GetFileInfo returns at once on these, before it touches the stream flags, so the flags keep
    // what an earlier call left in them.
    return result == NoSuchStream || result == ProtectedContent || result == CodecNotNative ||
           result == DescriptionsDiffer || result == TrackUnreadable;
}

template <typename Settings>
const Settings* AsSettings(const void* record)
{
    // The type is read from the very start of the record, so every settings struct must begin with
    // its SourceSettingsType. A null record and one of another kind both give null.
    const bool isOfType = record && *static_cast<const SourceSettingsType*>(record) == Settings::kType;
    return isOfType ? static_cast<const Settings*>(record) : nullptr;
}

// The dialog edits a copy, so the host's record changes only when the user accepts.
template <typename SetupDialog, typename Settings>
void EditSettings(Settings& settings, const std::optional<Dialog::PreviewSource>& source)
{
    // With no preview source there is nothing to show, so the dialog is skipped and the settings
    // stay as they are.
    if (!source) return;
    Dialog::SettingsExchange<Settings> exchange{{.source = *source}, settings};
    if (SetupDialog::RunModal(exchange, GetDefaultDrawSupplier(), FindMainTopLevelWindow()) &&
        !exchange.cancelled)
        settings = exchange.settings;
}

} // namespace

// ---- Opening and closing

HostResult Tarquil::OpenFile(uint64_t& fileHandle, const FileOpenRec& record)
{
    // The importer opens its files itself; the host only needs a handle that isn't null.
    constexpr uint64_t kNominalHandle = 1;

    mPath = &Importer::Required(record.file.path.Get());
    if (!zebcore::utility::FileUtils::FileOrDirExists(mPath)) return HostResult::BadFile;
    mPoolID = record.poolID;
    mFileType = record.file.fileType;
    fileHandle = kNominalHandle;

    // A reader that survived from an earlier open is kept, and only its audio is woken. The
    // references aren't checked again in that case.
    if (mReader) {
        mReader->GetAudio().WakeMPEGAudioReader();
        return HostResult::Ok;
    }
    if (!HasKnownFileType()) {
        IMPORTER_TRACE("Tarquil", 0, "Bad file type.");
        return HostResult::BadFile;
    }
    return OpenReader();
}

CreatedReader Tarquil::BuildReader() const
{
    // The movie type is passed in place of mFileType, because the factory refuses any other and
    // Canon files are movies as well.
    CreatedReader created = CreateNativeReader(mPath, kMovieFileType, mHostParams, mPoolID);
    // When SetFilePath fails, the reader is present but the result isn't Ok, so callers must test
    // the result and not the pointer.
    if (created.reader) created.result = created.reader->SetFilePath(mPath, kMovieFileType);
    return created;
}

HostResult Tarquil::OpenReader()
{
    auto [result, reader, references] = BuildReader();
    // The references are kept before any check, so they can be asked for even when the open fails.
    mVideoReferences = references.maps.video;
    mAudioReferences = references.maps.audio;
    // This comes before the test of the result, so a movie with invalid references is reported as
    // BadFile even if its reader failed for another reason. With the check switched off, a
    // reference that can't be resolved still stops the open further down.
    if (Importer::GetDebugDatabaseBool("QT.PreflightExternalReferences", true) &&
        !references.AreValid(mPath)) {
        IMPORTER_TRACE("Tarquil", 0, "Preflight reference validation failed.");
        return HostResult::BadFile;
    }
    if (result != HostResult::Ok) return result;

    if (!ResolveReferences(*reader, references)) return HostResult::BadFile;
    // The member is set only when everything has succeeded. A failed open leaves it null, and the
    // next OpenFile builds the reader afresh.
    mReader = std::move(reader);
    return HostResult::Ok;
}

bool Tarquil::ResolveReferences(QTNativeReader& reader, const MovieReferences& references) const
{
    // A self-contained movie is finished here, and its reader is told nothing.
    if (references.IsEmpty()) return true;
    auto resolved = references.Resolve(mPath);
    if (!resolved) return false;
    // The flags tell whether the video or the audio lies in other files. If only the other tracks
    // have references, both are false, yet the list of files is still handed over.
    reader.SetExternalReferences(!references.maps.video.empty(), !references.maps.audio.empty(),
                                 std::move(*resolved));
    return true;
}

HostResult Tarquil::Quiet()
{
    // The reader stays in place, unlike in CloseFile, so the clip can go on without being opened
    // again.
    if (mReader) mReader->Quiet();
    return HostResult::Ok;
}

HostResult Tarquil::CloseFile()
{
    // This drops only this object's share of the reader. The stream flags remain, but
    // DeliversVideo and DeliversAudio also test the reader and so turn false.
    mReader.reset();
    return HostResult::Ok;
}

// ---- File information

HostResult Tarquil::GetFileInfo(const FileAccessRec& file, imFileInfoRec8& info)
{
    mWasInformationAsked = true;
    info.knownCapabilities = Capability::kBasic;
    info.capabilities = 0;

    StreamDecisions decisions;
    HostResult result =
        mReader ? mReader->GetInfo(file, info, QT::SampleScope::Shown, decisions) : HostResult::OtherError;
    if (IsRejection(result)) return result;
    // A clip that the reader couldn't describe has both streams deferred. That clears hasVideo and
    // hasAudio below and turns the result into NothingToImport.
    if (!IsDescribed(result))
        decisions.deferVideo = decisions.deferAudio = true;
    else if (!PrepareSourceSettings(file, info))
        return HostResult::OutOfMemory;

    if (decisions.deferVideo) info.hasVideo = false;
    if (decisions.deferAudio) info.hasAudio = false;
    mClipID = info.clipID;
    mHasVideo = info.hasVideo;
    mHasAudio = !decisions.deferAudio;
    if (!info.hasVideo && !info.hasAudio) result = HostResult::NothingToImport;

    mIsGrowing = decisions.growing;
    // The record's flag is only ever raised here. A clip that isn't growing leaves it as the
    // reader set it.
    if (mIsGrowing) info.isGrowing = true;
    // This needs the final hasVideo, so it comes after the deferred streams have been cleared.
    if (info.hasVideo) CompleteVideoInfo(info, result);
    return result;
}

// False when the host has no memory for them.
bool Tarquil::PrepareSourceSettings(const FileAccessRec& file, imFileInfoRec8& info) const
{
    // Canon settings follow from the file type in the host's record, whether or not there is
    // video.
    if (file.fileType == kCanonRawFileType && !AttachSourceSettings<CanonRawSettings>(info)) return false;
    // True without further work when there is no video or the codec isn't ProRes RAW; only the
    // remaining case attaches settings.
    return !info.hasVideo || !IsProResRawCodec(info.codec) || AttachSourceSettings<ProResRawSettings>(info);
}

// Settings of the right kind that the host already keeps with the clip are the user's, and stay.
template <typename Settings>
bool Tarquil::AttachSourceSettings(imFileInfoRec8& info) const
{
    // The name is copied into a zeroed field, so what follows it is zero.
    EffectName effect{};
    std::ranges::copy(Settings::kEffectName, effect.begin());
    info.sourceSettingsEffect = effect;
    info.colorManagement = Ost::ColorSpaceUtils::IsPreNCMFeatureEnabled();

    if (void* kept = info.sourceSettings) {
        const int32_t size = Memory().getBlockSize(kept);
        // The size is compared before the type is read, so the type is looked at only in a block
        // of exactly the right length. A block whose size isn't positive is left alone too.
        if (size <= 0 || (size == sizeof(Settings) && AsSettings<Settings>(kept))) return true;
        Memory().disposeBlock(kept);
    }
    void* block = Memory().newBlock(sizeof(Settings));
    // The pointer is stored before it is tested. If the allocation fails, the record then holds
    // null and not the address of the block just disposed of.
    info.sourceSettings = block;
    if (!block) return false;
    // The settings are constructed first and then filled by the reader, so a field that the reader
    // doesn't set keeps what the constructor gave it.
    new (block) Settings;
    mReader->GetAsShotSourceSettings({static_cast<uint8_t*>(block), sizeof(Settings)});
    return true;
}

void Tarquil::CompleteVideoInfo(imFileInfoRec8& info, HostResult result) const
{
    if (!info.isStill) info.hasFrameRate = true;
    // The field type is worked out from the DV codec and its timing only if the reader left it
    // undetermined. The result must be exactly Ok, so other results that count as described skip
    // this step.
    if (result == HostResult::Ok && IsDVCodec(info.codec) && info.fieldType == FieldType::Undetermined)
        info.fieldType = GetDVFieldType(info.codec, info.timescale, info.frameDuration);
    // The record's fields are packed, so the host writes copies of them.
    Crondel::ImmersiveVideoMetadata immersive = info.immersiveVideo;
    Crondel::FindImmersiveVideoMetadataInQTFile(mPath, &immersive.projection, &immersive.layout,
                                                &immersive.horizontalDegrees, &immersive.verticalDegrees,
                                                nullptr);
    info.immersiveVideo = immersive;
    // Release gives up the string, which then belongs to the record. Without a description the
    // record's field isn't touched.
    if (const std::u16string codec = GetCodecDescription(mReader->GetMovie()); !codec.empty())
        info.codecDescription =
            Importer::ScopedHostString(Importer::CachedSuite<StringSuite>(), codec).Release();
}

// ---- Other facts about the clip

HostResult Tarquil::GetTrackAtom(TrackAtomRec& record)
{
    return mReader ? mReader->GetTrackAtomData(record) : HostResult::NotHandled;
}

HostResult Tarquil::GetTimeInfo(TimeInfoRec& record)
{
    // Either stream is enough here, whereas the frame and audio requests need their own.
    return mReader && (mHasVideo || mHasAudio) ? mReader->GetTimeInfo(record) : HostResult::NotHandled;
}

HostResult Tarquil::GetDVRecordingInfo(DVRecordingInfoRec& record)
{
    return DeliversVideo() ? mReader->GetDVRecordingInfo(record) : HostResult::NotHandled;
}

HostResult Tarquil::GetCodecPrivateData(CodecPrivateRec& record)
{
    // No reader, another stream and a codec without such data all end as an empty optional, so one
    // test below covers them.
    const auto data =
        mReader && record.stream == kVideoStream ? mReader->GetDNxHDCodecPrivateData() : std::nullopt;
    if (!data) return HostResult::NotHandled;

    // The size is that of the data inside the optional, not of the optional itself. The record is
    // filled only after the block exists, and a failed allocation therefore leaves it unchanged.
    void* block = Memory().newBlock(sizeof *data);
    if (!block) return HostResult::OutOfMemory;
    record.format = kCodecPrivateGuid;
    record.size = sizeof *data;
    // memcpy returns its destination, so this both fills the block and stores its address in the
    // record.
    record.data = std::memcpy(block, &*data, sizeof *data);
    return HostResult::Ok;
}

// ---- Colour and source settings

HostResult Tarquil::GetColorSpace(int32_t index, ColorSpaceRec& record)
{
    return mReader ? mReader->GetColorSpace(index, record) : HostResult::NotHandled;
}

HostResult Tarquil::GetColorSpaceFromOpaqueData(const void* settings, ColorSpaceRec& record)
{
    return mReader ? mReader->GetColorSpaceFromOpaqueData(settings, record) : HostResult::NotHandled;
}

HostResult Tarquil::GetEmbeddedLookEffect(uint32_t stream, EmbeddedLookRec& record)
{
    return mReader ? mReader->GetEmbeddedLookEffect(stream, record) : HostResult::NotHandled;
}

HostResult Tarquil::GetAsShotSourceSettings(AsShotSettingsRec& record)
{
    // Without a reader or a settings block nothing is written, and the answer is still Ok.
    if (mReader && record.settings)
        mReader->GetAsShotSourceSettings({static_cast<uint8_t*>(record.settings.Get()), record.size.Get()});
    return HostResult::Ok;
}

// The answer doesn't say whether the user accepted, nor even whether there was a dialog.
HostResult Tarquil::ShowSourceSettingsDialog(SourceSettingsDialogRec& record)
{
    void* settings = record.settings;
    // A ProRes RAW clip is recognized by its codec, and a Canon clip by the kind of settings in
    // the record. A ProRes RAW clip that comes with settings of another kind gets no dialog.
    if (mReader && IsProResRawCodec(mReader->GetCodecType())) {
        if (!AsSettings<ProResRawSettings>(settings)) return HostResult::Ok;
        if (record.busy) return HostResult::DialogBusy;
        // The cast relies on the type check above. AsSettings returns a pointer to const, so the
        // writable one is made again from the original.
        EditSettings<Dialog::ProResRawSetupDialog>(*static_cast<ProResRawSettings*>(settings),
                                                   mReader->GetProResRawPreviewSource());
    } else if (AsSettings<CanonRawSettings>(settings) && !record.busy) {
        // Canon settings without an open reader are answered with DialogBusy, while a busy record
        // skips this branch and is answered with Ok.
        if (!mReader) return HostResult::DialogBusy;
        EditSettings<Dialog::CanonRawSetupDialog>(*static_cast<CanonRawSettings*>(settings),
                                                  mReader->GetCanonRawPreviewSource());
    }
    return HostResult::Ok;
}

// ---- Frames

HostResult Tarquil::EnumeratePixelFormats(uint32_t index, PixelFormatRec& record)
{
    return DeliversVideo() ? mReader->GetPixelFormat(index, record) : HostResult::NotHandled;
}

HostResult Tarquil::GetDecimatedSize(DecimatedSizeRec& record)
{
    return DeliversVideo() ? mReader->GetDecimatedSize(record) : HostResult::NotHandled;
}

HostResult Tarquil::SelectClipFrameDescriptor(FrameDescriptorRec& record)
{
    constexpr uint32_t kRec709Gamma = 2;

    const auto* settings = AsSettings<CanonRawSettings>(record.settings);
    // The format is chosen before the reader is called, so the reader sees it in the record. Canon
    // settings with gamma 2 ask for float BGRX, and this holds without a reader as well.
    if (settings && settings->gamma == kRec709Gamma) record.chosenFormat = Pixels::kBGRXFloat;
    return mReader ? mReader->OnSelectClipFrameDescriptor(record) : HostResult::Ok;
}

HostResult Tarquil::GetSourceVideo(imSourceVideoRec& request)
{
    if (!DeliversVideo()) return HostResult::NotHandled;
    // The reader is called only with at least one requested format and a place to put the frame.
    if (request.Formats().empty() || !request.outFrame) return HostResult::OtherError;
    return mReader->GetSourceVideo(request, QTNativeReader::Delivery::ToCaller);
}

HostResult Tarquil::CreateAsyncImporter(AsyncImporterRec& record)
{
    // A clip without video is answered with OtherError here, where the other frame requests answer
    // NotHandled.
    if (!DeliversVideo()) return HostResult::OtherError;
    auto importer = std::make_unique<AsyncTarquil>();
    // The new object shares the reader, so frames can still be delivered through it after
    // CloseFile.
    importer->BindReader(mReader);
    // From here on this function no longer owns the object. The address stored is that of its
    // AsyncImporter base.
    record.asyncImporter = static_cast<Importer::AsyncImporter*>(importer.release());
    record.entry = Importer::GetAsyncImporterEntry();
    return HostResult::Ok;
}

// ---- Audio

HostResult Tarquil::ImportAudio(imImportAudioRec7& request)
{
    // The audio flag comes from the last GetFileInfo, so audio that was deferred there is refused
    // here.
    return DeliversAudio() ? mReader->GetAudio().ReadAudio(request) : HostResult::NotHandled;
}

HostResult Tarquil::GetAudioChannelLayout(AudioChannelLayoutRec& record)
{
    return DeliversAudio() ? mReader->GetAudio().GetAudioChannelLayout(record) : HostResult::NotHandled;
}

} // namespace Tarquil

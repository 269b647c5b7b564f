// How an instance has the codec SDK make and open one state.
#include "MPEGInstance.h"

#include "Diagnostics.h"
#include "MPEGEngine.h"
#include "Text.h"
#include "WhenAvailable.h"

#include <Halvic/VendorCallbacks.h>
#include <Quillet/Installer.h>

#include <algorithm>
#include <cstdio>

namespace Importer {
namespace {

namespace Vendor = CodecSDK::FileImporter;

constexpr char kNoAudioText[] = "no audio detected ";
constexpr char kNoAudioExpression[] = "new_mInfo->audioAvail == 0";
constexpr HostResult kMPEG2NotOpened = HostResult::BadHostParams; // the host has one code for both

// The answer stays false unless the question is actually run, so an installer that can't be asked
// counts as a no.
bool AskInstallerAboutHEVC(bool (*question)(Quillet::InstallableCodec))
{
    bool answer = false;
    Quillet::WhenAvailable([&] { answer = question(Quillet::InstallableCodec::HEVC); });
    return answer;
}

void ApplyInstallFolder(mpegInInfo& info)
{
    Quillet::WhenAvailable([&] { Quillet::ApplyRuntimeInstallFolder(info); });
}

Vendor::Result OpenMPEG(mpegInInfo& info, const std::u16string& path)
{
    // The install folder is written into the record, so it has to be applied before the SDK opens
    // the file.
    ApplyInstallFolder(info);
    return Vendor::Open(info, path.c_str());
}

Vendor::Result OpenMPEGWithIndex(mpegInInfo& info, const std::u16string& path, const IndexFilePaths& index)
{
    // Without any index path this is a plain open, and the paths may therefore be passed on
    // unchecked by the caller.
    if (index.AreEmpty()) return OpenMPEG(info, path);
    ApplyInstallFolder(info);
    info.indexedPath = path.c_str();
    const Vendor::Result result =
        Vendor::OpenWithIndex(info, PathOrNull(index.audio), PathOrNull(index.video));
    // The pointer borrows the caller's string, so it must not stay in a record that outlives the
    // call.
    info.indexedPath = nullptr;
    // With this debug setting, audio that came through an index is reported as absent.
    if (GetDebugDatabaseBool("Pellam.IgnoreMultipleStreams", false)) {
        info.audioStreamCount = 0;
        info.audioAvail = 0;
    }
    return result;
}

// Such a file names other files, which only the SDK's own I/O can follow.
bool IsPlaylist(std::u16string_view path)
{
    return EndsWithNoCase(path, u".MZL");
}

std::string AsJSONText(std::string_view text)
{
    std::string json = "\"";
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < ' ') {
            // Seven bytes: the backslash, the u, four hex digits and the terminator.
            char escape[sizeof "\\u0000"];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            json += escape;
            continue;
        }
        if (c == '"' || c == '\\') json += '\\';
        json += c;
    }
    return json + '"';
}

void ReportNoAudio(const std::u16string& widePath, uint32_t stream)
{
    constexpr zebcore::debug::SourceSite kSite{"Importers/Src/MPEGInstance", 1335,
                                               "MPEGInstance::DoAllocateMPEGInfo"};
    const std::string path = zebcore::string::UTF16to8(widePath);
    if (zebcore::logging::IsEnabled())
        zebcore::logging::LogMessage("MPEGInstance", kSite, kNoAudioText,
                                     {{"filepath", path},
                                      {"stream requested", std::to_string(stream)},
                                      {"expression", kNoAudioExpression}});
    // The trace is one line of text, so the path is quoted as JSON here, while the log above takes
    // it as a separate field.
    IMPORTER_TRACE("MPEGInstance", 6, kNoAudioText, ", filepath: ", AsJSONText(path),
                   ", stream requested: ", stream, ", expression: ", AsJSONText(kNoAudioExpression));
}

HostResult ExplainFailure(const mpegInInfo& info, Vendor::Result result)
{
    using CodecSDK::Multiplex;
    // The container decides too, since a failed open may not have got as far as the video type.
    // This test comes first, so a protected MPEG-2 file is also answered with the MPEG-2 code.
    const bool isMPEG2 =
        info.videoType == CodecSDK::VideoType::MPEG2 ||
        (info.multiplex >= Multiplex::FirstOfMPEG2 && info.multiplex <= Multiplex::LastOfMPEG2);
    if (isMPEG2) return kMPEG2NotOpened;
    if (info.isProtected) return HostResult::ProtectedContent;
    return result == Vendor::Result::FileRefused ? HostResult::FileRefused : HostResult::CodecNotNative;
}

} // namespace

// Makes one opened state, trying a second time if the first attempt asks for it. A second request
// to retry isn't followed; the caller then gets no state and the error Ok.
MPEGInstance::Allocation MPEGInstance::AllocateMPEGInfo(bool noIndex)
{
    CheckOutFile();
    Allocation allocation = DoAllocateMPEGInfo(noIndex);
    if (allocation.retry) allocation = DoAllocateMPEGInfo(noIndex);

    // Only the first state is copied, with the trailing bytes that follow the structure. Later
    // calls to NewInfo start from this copy until Close drops it.
    if (allocation.info && mSnapshot.empty()) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(allocation.info.get());
        mSnapshot.assign(bytes, bytes + sizeof(mpegInInfo) + allocation.info->trailingBytes);
    }
    // With no records nothing reads through the file, so it is given back. Otherwise the open
    // states still need it.
    if (!allocation.info && mRecords.empty()) mFile.reset();
    return allocation;
}

MPEGInstance::Allocation MPEGInstance::DoAllocateMPEGInfo(bool noIndex)
{
    // Declared first and so destroyed last, which keeps host access in force while a state is
    // closed or freed on any of the returns below.
    const ScopedHostIOAccess access(GetHostIOFile());
    const bool hevcIsInstalled = AskInstallerAboutHEVC(Quillet::CodecInstalled);
    UnopenedMPEGInfoPtr info(
        Vendor::NewInfo(Halvic::GetMCCallbacks(Halvic::CallbackKind::General), mSnapshot));
    if (!info) return {};

    VendorOpen open = OpenVendorState(*info, noIndex);
    // The host's refusal is checked before the corrections below, which could otherwise turn the
    // failed open into a success.
    if (open.hostRefusedRead) return {.error = HostResult::FileRefused};
    // Neither a missing video decoder nor sound that the SDK may not decode makes the file a bad one.
    if (info->isHEVC && !hevcIsInstalled) {
        info->lacksVideoDecoder = info->videoPresent = 1;
        open.result = VendorResult::Ok;
    }
    if (!info->audioAvail) ReportNoAudio(Path(), info->audioStream);
    // A file with nothing but undecodable AC3 is let through as having audio;
    // MainConceptAudioReader::Open then refuses it with a code of its own for the audio type.
    if (info->audioType == CodecSDK::AudioType::AC3 && !info->audioAvail && !info->videoPresent) {
        info->audioAvail = 1;
        open.result = VendorResult::Ok;
    }
    if (info->isHEVC && !ConfirmHEVCDecoding(*info, hevcIsInstalled)) {
        // The pointer still has the deleter that only frees, so the state has to be closed by hand
        // here.
        Vendor::Close(*info);
        return {.retry = true};
    }
    if (open.result != VendorResult::Ok) return {.error = ExplainFailure(*info, open.result)};

    // From here on the state is open, and is closed before it is freed however the allocation ends.
    MPEGInfoPtr opened(info.release());
    const HostResult error = FinishAllocation(*opened, open.wentWithoutIndex);
    // On an error the state stays in the local pointer, which closes and frees it on return.
    return {error == HostResult::Ok ? std::move(opened) : nullptr, error};
}

// Tries with the index first and, if that fails, once more without it. Only the second attempt
// sets wentWithoutIndex, which is what makes FinishAllocation write index files.
MPEGInstance::VendorOpen MPEGInstance::OpenVendorState(mpegInInfo& info, bool noIndex)
{
    const std::optional<IndexFilePaths> index = FindIndexFiles(Path());
    // Index files that exist but have no contents lead to a plain open with the index flags off,
    // so a second attempt would only repeat the first.
    if (index && index->AreEmpty()) noIndex = true;
    InstallIOCallbacks(info, noIndex);
    ChooseStream(info);

    VendorOpen open{OpenMPEGWithIndex(info, Path(), index.value_or(IndexFilePaths{}))};
    // Reads the result by reference, so the same check serves both attempts. The file's status is
    // taken only after a failure.
    const auto hostRefusedRead = [&, file = GetHostIOFile()] {
        return open.result != VendorResult::Ok && file && file->TakeLastStatus() == kHostIORequired;
    };
    open.hostRefusedRead = hostRefusedRead();
    // A read that the host refused would fail again without an index, so it isn't retried.
    if (open.result == VendorResult::Ok || open.hostRefusedRead || noIndex) return open;

    InstallIOCallbacks(info, true);
    open = {.result = OpenMPEG(info, Path()), .wentWithoutIndex = true};
    open.hostRefusedRead = hostRefusedRead();
    return open;
}

void MPEGInstance::InstallIOCallbacks(mpegInInfo& info, bool noIndex) const
{
    info.usesAudioIndex = info.usesVideoIndex = !noIndex;
    info.wantsExactSeeks = info.wantsExactLength = info.keepsAllChannels = 1;
    info.showsProgress = 0;
    info.joinsNumberedFiles = false;
    SetFileCallbacks(info, mFile.get());

    // A spanned file's size takes precedence over that of the host's file. For a playlist with
    // such a size, neither the external I/O flag nor the external size is touched.
    const uint64_t spannedSize = mFile && mFile->spannedFile ? mFile->spannedFile->GetSize() : 0;
    if (spannedSize == 0) {
        info.usesExternalIO = IsHostIOActive();
        info.externalFileSize = GetHostIOFile() ? GetHostIOFile()->GetSize() : 0;
    } else if (!IsPlaylist(Path())) {
        info.usesExternalIO = 1;
        info.externalFileSize = spannedSize;
    }
}

void MPEGInstance::ChooseStream(mpegInInfo& info)
{
    // For the first stream the record keeps what it holds of the content that is wanted.
    const bool hasVideo = mStream == static_cast<int32_t>(kVideoStream);
    // The flag becomes the stream number: 1 for video, 0 for none.
    info.videoStream = hasVideo;
    if (!hasVideo) {
        info.videoSubstream = info.videoPresent = 0;
        info.wantedContent = CodecSDK::Content::AudioOnly;
    }

    // Streams count from zero here and from one in the record: stream 0 becomes 1, and a stream
    // mapped to 5 becomes 6. Looking up an unmapped stream in a non-empty map inserts 0, which
    // gives the SDK's first stream.
    const uint32_t number = static_cast<uint32_t>(streamMap.empty() ? mStream : streamMap[mStream]) + 1;
    // The kind of the file isn't known before it is open, so every kind of stream gets the same
    // number.
    info.audioStream = info.programStream = info.privateStream = info.surroundStream = number;
    info.transportStream = info.exchangeStream = number;
}

// False when the decoder is needed and the installer may be about to supply it.
bool MPEGInstance::ConfirmHEVCDecoding(mpegInInfo& info, bool isInstalled)
{
    // The preferences are worked out again because the open has filled in the record's codec,
    // chroma format and profile. NeedsVendorDecoder reads the outcome.
    SetDecoderPreferences(&info);
    if (!NeedsVendorDecoder()) return true;
    // Remembered whatever the answer, so that FallBackToVendorDecoder knows that it needn't reopen
    // the file.
    mVendorDecodingConfirmed = true;
    // A missing codec is accepted when the installer won't supply it; the file then opens without
    // a decoder. Only a missing codec with the installer enabled asks for a retry.
    return isInstalled || !AskInstallerAboutHEVC(Quillet::DecoderInstallerEnabled);
}

HostResult MPEGInstance::FinishAllocation(mpegInInfo& info, bool wentWithoutIndex) const
{
    if (info.isH264) {
        info.reordersPictures = 1;
        if (info.audioAvail && info.surroundStreamCount) info.decodesSurround = 1;
    }
    const MediaAcceleratorSuite* mediaCache = GetMPEGEngineServices().mediaCache;
    // Index files are neither looked up by content key nor written under host I/O, or without a
    // media cache.
    if (IsHostIOActive() || !mediaCache) return HostResult::Ok;

    const std::optional<CachedMedia> media = CachedMedia::Identify(mediaCache, Path());
    // With a cache at hand, a file that it can't identify fails the whole open.
    if (!media) return HostResult::OpenFailed;
    // The indexes are written from the open state, so this has to happen before anything closes
    // it.
    if (wentWithoutIndex) WriteIndexFiles(*media, info);
    return HostResult::Ok;
}

} // namespace Importer

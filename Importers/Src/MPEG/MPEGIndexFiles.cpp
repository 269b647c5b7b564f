/*
 * Finds and stores the codec SDK's index files in the host's media cache, so that a later open can
 * use them. A media file is first identified by its content, and the resulting state and key then
 * serve for both lookup and registration. New indexes are written under temporary names and moved
 * into place only when the SDK has written them all. Whatever fails on the way is cleaned up by
 * the destructors of the pending files.
 */
#include "MPEGIndexFiles.h"

#include "MPEGEngine.h"
#include "RecursiveLock.h"
#include "SuiteCache.h"

#include <CodecSDK/FileImporter.h>
#include <Quorn/File.h>
#include <zebcore/FileSupport.h>
#include <zebcore/FileUtils.h>
#include <zebcore/Threads.h>

namespace Importer {
namespace {

namespace FileUtils = zebcore::utility::FileUtils;

constexpr char16_t kAudioIndexExtension[] = u"mcaudioindex";
constexpr char16_t kVideoIndexExtension[] = u"mcvideoindex";
constexpr char16_t kHardwareIndexExtension[] = u"msdkvideoindex";
constexpr uint32_t kMaxCachePathLength = 4095;
// Bounds the retries when another process keeps taking the chosen name first.
constexpr int kCreationAttempts = 4;

using CachePathBuffer = std::array<char16_t, kMaxCachePathLength + 1>;

// An index under its temporary name, which is removed unless it is published.
class PendingIndexFile {
public:
    PendingIndexFile(const CachedMedia& media, const char16_t* extension)
        : mMedia(media), mExtension(extension)
    {}
    ~PendingIndexFile()
    {
        if (!mTemporaryPath.empty()) FileUtils::RemoveFile(mTemporaryPath);
    }
    // Two copies would both own the temporary file, and the first to go would delete it under the
    // other.
    PendingIndexFile(const PendingIndexFile&) = delete;
    PendingIndexFile& operator=(const PendingIndexFile&) = delete;

    // Null until the file is created.
    const char16_t* TemporaryPath() const { return PathOrNull(mTemporaryPath); }
    bool CreateIndexFile();
    void Publish();

private:
    std::u16string MakeFinalPath() const;

    // A reference, so the media must outlive the pending file.
    const CachedMedia& mMedia;
    const char16_t* mExtension;
    std::u16string mFinalPath;
    std::u16string mTemporaryPath;
};

std::u16string PendingIndexFile::MakeFinalPath() const
{
    using namespace zebcore::filesupport;
    // Zero-filled and one element longer than the limit passed to the host, so a path of 4095
    // characters still ends in a zero.
    CachePathBuffer folder{};
    const auto key = zebcore::utility::Guid::Parse({mMedia.contentKey.data(), mMedia.contentKey.size() - 1});
    const Status status =
        mMedia.suite->getCacheFolder(mMedia.path.c_str(), kMaxCachePathLength, folder.data());
    // An empty path stands for every failure: a key that doesn't parse, a refusal by the suite or
    // an empty folder name. CreateIndexFile then gives up before it touches the disk.
    if (!key || status != Status::Ok || folder.front() == u'\0') return {};
    return File(Dir(folder.data()), key->AsString() + u'.' + mExtension).FullPath();
}

bool PendingIndexFile::CreateIndexFile()
{
    // Keeps threads of this process from picking the same name. Other processes aren't held back
    // by it, which is why the file is also created with CreateNew and the name chosen afresh on
    // each attempt.
    static zebcore::threads::RecursiveMutex creationMutex;

    mFinalPath = MakeFinalPath();
    if (mFinalPath.empty()) return false;
    const Importer::RecursiveLock lock(creationMutex);
    for (int attempt = 0; attempt < kCreationAttempts && mTemporaryPath.empty(); ++attempt) {
        std::u16string path = FileUtils::UniqueFileName(mFinalPath, true);
        if (Quorn::File().Create(path, Quorn::Access::Write, Quorn::Sharing::None,
                                 Quorn::Disposition::CreateNew, Quorn::Buffering::Buffered,
                                 false) == Status::Ok)
            mTemporaryPath = std::move(path);
    }
    return !mTemporaryPath.empty();
}

void PendingIndexFile::Publish()
{
    if (mTemporaryPath.empty()) return;
    // A file that is already there was of no use to this open, and would block the move for ever.
    FileUtils::RemoveFile(mFinalPath);
    // On failure the temporary path stays set, so the destructor removes the file.
    if (Quorn::File::Move(mTemporaryPath, mFinalPath) != Status::Ok) return;
    // From here on the destructor has nothing to remove. Registration comes after the move, so the
    // cache is never told of a file that isn't in place yet.
    mTemporaryPath.clear();
    mMedia.suite->registerFile(&mMedia.state, &mMedia.contentKey, mFinalPath.c_str(), mExtension,
                               mMedia.path.c_str());
}

// The path of a file without contents is left empty.
std::optional<std::u16string> FindExistingIndex(const CachedMedia& media, const char16_t* extension)
{
    const std::u16string path = media.FindFile(extension);
    // Three answers are possible: nothing if there is no file, an empty string if it is there but
    // has no contents or its size can't be read, and otherwise its path.
    if (path.empty() || !FileUtils::FileOrDirExists(path)) return std::nullopt;
    return FileUtils::GetFileSize(path).value_or(0) == 0 ? u"" : path;
}

} // namespace

std::optional<CachedMedia> CachedMedia::Identify(const MediaAcceleratorSuite* suite,
                                                 const std::u16string& path)
{
    CachedMedia media{.suite = suite, .path = path};
    if (!suite ||
        suite->identifyContent(path.c_str(), kNoIdentifyFlags, &media.state, &media.contentKey) != Status::Ok)
        return std::nullopt;
    return media;
}

std::u16string CachedMedia::FindFile(const char16_t* extension) const
{
    CachePathBuffer found{};
    const Status status =
        suite->findExistingFile(kMaxCachePathLength, found.data(), &state, &contentKey, extension);
    return status == Status::Ok ? found.data() : u"";
}

std::optional<IndexFilePaths> FindIndexFiles(const std::u16string& mediaPath)
{
    if (IsMainConceptIndexingDisabled()) return std::nullopt;
    const auto media = CachedMedia::Identify(GetMPEGEngineServices().mediaCache, mediaPath);
    if (!media) return std::nullopt;

    const auto audio = FindExistingIndex(*media, kAudioIndexExtension);
    const auto video = FindExistingIndex(*media, kVideoIndexExtension);
    // An audio index file has to exist, but it may be empty if there is a video one. An audio
    // index alone is returned with an empty video path; a video index alone counts as nothing
    // found.
    if (!audio || (audio->empty() && !video)) return std::nullopt;
    return IndexFilePaths{*audio, video.value_or(u"")};
}

std::optional<std::u16string> FindHardwareVideoIndex(const std::u16string& mediaPath)
{
    // Takes the suite from the cache rather than from the engine's services, so it doesn't depend
    // on InitializeMPEGEngine. The setting that disables indexing isn't consulted here either.
    const auto media = CachedMedia::Identify(CachedSuite<MediaAcceleratorSuite>(), mediaPath);
    return media ? FindExistingIndex(*media, kHardwareIndexExtension) : std::nullopt;
}

void WriteIndexFiles(const CachedMedia& media, mpegInInfo& info)
{
    if (IsMainConceptIndexingDisabled() || (!info.audioAvail && !info.videoPresent)) return;
    PendingIndexFile audio(media, kAudioIndexExtension);
    PendingIndexFile video(media, kVideoIndexExtension);
    // Only streams that are present get a file; for the others TemporaryPath stays null and
    // Publish does nothing. If one of two files can't be created, the other is removed on return.
    if ((info.audioAvail && !audio.CreateIndexFile()) || (info.videoPresent && !video.CreateIndexFile()))
        return;

    using CodecSDK::FileImporter::Result;
    if (CodecSDK::FileImporter::WriteIndexFiles(info, audio.TemporaryPath(), video.TemporaryPath()) !=
        Result::Ok)
        return;
    // Video goes first because FindIndexFiles finds nothing without the audio index. In the other
    // order, an open between the two moves could take the audio index and miss the video one.
    video.Publish();
    audio.Publish();
}

} // namespace Importer

/*
 * Finds the media files that a movie refers to, and uses them either to compute an identifier for
 * the clip or to list its files for the host. Both need a reader built just for this purpose. The
 * identifier path keeps the result in a global cache behind a lock, while the listing path looks
 * it up each time.
 */
#include "FileIdentity.h"

#include "ReaderFactory.h"
#include "RecursiveLock.h"
#include "SelectorCall.h"
#include "SuiteCache.h"
#include "Text.h"

#include <Quorn/File.h>

#include <algorithm>
#include <map>

namespace Tarquil {

using Importer::IdentifierHash;
using zebcore::utility::Guid;

namespace {

using Paths = std::vector<std::u16string>;

// A reader that is built only to learn a movie's references caches no frames.
constexpr PoolID kNoPool = 0;

struct ReferencedFiles {
    HostResult result = HostResult::Ok;
    Paths paths{}; // empty after a failure, and when all video and sound is in the movie itself
};

ReferencedFiles FindReferencedFiles(const HostParams* host, const std::u16string& moviePath,
                                    const std::u16string& resolveFrom)
{
    const CreatedReader created = CreateNativeReader(moviePath, kMovieFileType, host, kNoPool);
    // Checked before the result, so a movie without references counts as a success with no paths
    // even if the reader failed. A failure is reported only when there are references.
    if (created.references.maps.video.empty() && created.references.maps.audio.empty()) return {};
    if (created.result != HostResult::Ok) return {created.result};

    auto paths = created.references.Resolve(resolveFrom);
    return paths ? ReferencedFiles{HostResult::Ok, std::move(*paths)}
                 : ReferencedFiles{HostResult::NotHandled};
}

// The referenced files of each movie, by the hash of its path and modification time.
class FileIdentityCache {
public:
    std::optional<Paths> Find(const Guid& movie)
    {
        const Importer::RecursiveLock lock(mMutex);
        const auto found = mFiles.find(movie);
        // Returns a copy, which stays valid after the lock is released and the cache is cleared.
        return found == mFiles.end() ? std::nullopt : std::optional(found->second);
    }

    void Add(const Guid& movie, const Paths& files)
    {
        const Importer::RecursiveLock lock(mMutex);
        // Two threads may both miss and search for the same movie; the first entry added is kept.
        mFiles.try_emplace(movie, files);
    }

    void Clear()
    {
        const Importer::RecursiveLock lock(mMutex);
        mFiles.clear();
    }

private:
    zebcore::threads::RecursiveMutex mMutex;
    std::map<Guid, Paths> mFiles;
};

FileIdentityCache gFileIdentityCache;

// A file that has gone changes the hash too.
IdentifierHash& HashFileAndModificationTime(IdentifierHash& hash, const std::u16string& path)
{
    const auto time = Quorn::File::GetLastModificationTime(path);
    return time ? hash.Add(path).Add(*time) : hash.Add(path).Add(HostResult::EndOfData);
}

ReferencedFiles CachedReferencedFiles(const HostParams* host, const std::u16string& path, const Guid& key)
{
    if (auto cached = gFileIdentityCache.Find(key)) return {HostResult::Ok, std::move(*cached)};
    // The key includes the modification time, so an edited movie is searched again. Entries for
    // its earlier state stay until the cache is cleared.
    ReferencedFiles found = FindReferencedFiles(host, path, path);
    gFileIdentityCache.Add(key, found.paths);
    return found;
}

std::u16string TextOf(const StringSuite& strings, const HostString& string)
{
    uint32_t length = 0;
    if (Failed(strings.toUTF16(&string, nullptr, &length))) return {};
    // The first call, without a buffer, only learns the length, and one unit is added for the
    // terminator. The length from the second call then trims the text. A failure in either gives
    // an empty string.
    std::u16string text(++length, u'\0');
    if (Failed(strings.toUTF16(&string, text.data(), &length))) return {};
    text.resize(length);
    return text;
}

HostResult HandOverPaths(const StringSuite& strings, const Paths& paths, FileListRec& record)
{
    // The host calls twice: a count of 0 asks for the number of paths, any other count is the room
    // in its array. With room for 2 and 5 paths, two are written; with room for 4 and 3 paths,
    // three.
    if (record.count == 0) {
        record.count = static_cast<int32_t>(paths.size());
        return HostResult::Ok;
    }
    HostString* entries = &Importer::Required(record.files.Get());
    for (ptrdiff_t index = 0; index < std::min<ptrdiff_t>(record.count, std::ssize(paths)); ++index) {
        const Status status = strings.fromUTF16(paths[index].c_str(), &entries[index]);
        if (status != Status::Ok) return AsResult(status);
    }
    return HostResult::Ok;
}

} // namespace

HostResult CalculateFileIdentifier(const HostParams* host, FileIdentifierRec& record)
{
    const std::u16string path = &Importer::Required(record.path.Get());
    IdentifierHash movieHash("topMovie");
    // Serves both as the cache key and as the first part of the identifier.
    const Guid movie = HashFileAndModificationTime(movieHash, path).Result();

    const auto [result, files] = CachedReferencedFiles(host, path, movie);
    if (result != HostResult::Ok) return result;
    if (files.empty()) return HostResult::NotHandled;

    IdentifierHash hash("Tarqim");
    hash.Add(movie);
    // Done on every call, even when the list is cached, so a change to a referenced file alters
    // the identifier although the movie itself is unchanged.
    for (const std::u16string& file : files)
        HashFileAndModificationTime(hash, file);
    record.identifier = Importer::GuidToText(hash.Result());
    return HostResult::Ok;
}

void ClearFileIdentityCache()
{
    gFileIdentityCache.Clear();
}

HostResult ListClipFiles(const HostParams* host, const std::u16string& clipPath, FileListRec& record)
{
    const auto* strings = Importer::AcquireSuite<StringSuite>(Importer::Required(host).GetBasicSuite());
    if (!strings) return HostResult::OtherError;
    const std::u16string moviePath = TextOf(*strings, record.path);
    if (moviePath.empty()) return HostResult::Ok;

    // References are resolved from the clip's path here. The cached lists are resolved from the
    // movie's own path, so they can't stand in for this one.
    auto [result, files] = FindReferencedFiles(host, moviePath, clipPath);
    if (result != HostResult::Ok) return result;
    // A movie that holds all its media lists itself.
    if (files.empty()) files = {moviePath};
    // unique drops only neighbouring duplicates, so sorting has to come first: b, a, b becomes a,
    // b.
    std::ranges::sort(files);
    files.erase(std::ranges::unique(files).begin(), files.end());
    return HandOverPaths(*strings, files, record);
}

} // namespace Tarquil

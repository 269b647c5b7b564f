/*
 * Identifies media by a hash and remembers which cache file belongs to it. IdentifyContent fills
 * in a state and a key; RegisterFile stores a path under these and a type, and the look-ups find
 * it again only when given the same three. Each registration is a file of its own below the cache
 * folder, so moving that folder with SetMediaCacheFolder leaves earlier registrations behind.
 */
#include "FileDescriptor.h"
#include "HostSuites.h"
#include "PosixPath.h"
#include "SuiteTables.h"

#include <zebcore/FileUtils.h>
#include <zebcore/Strings.h>

#include <fstream>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>

namespace Host {

namespace {

namespace fs = std::filesystem;
namespace FileUtils = zebcore::utility::FileUtils;
using zebcore::string::UTF8to16;
using zebcore::utility::Guid;
using zebcore::utility::HashValueMixerState;

// The mutex guards the path, which is empty until a folder is chosen.
struct ChosenFolder {
    std::mutex mutex;
    fs::path path;
};

ChosenFolder& TheChosenFolder()
{
    // Never destroyed, so calls made while the process ends still find it.
    static auto& folder = *new ChosenFolder;
    return folder;
}

// Empty for a user without a home.
fs::path CacheFolder()
{
    const std::scoped_lock lock(TheChosenFolder().mutex);
    if (!TheChosenFolder().path.empty()) return TheChosenFolder().path;
    // Relative values are passed over. With no folder chosen, no usable XDG_CACHE_HOME and a HOME
    // of /home/me, the result is /home/me/.cache/tarquil.
    if (const char* caches = std::getenv("XDG_CACHE_HOME"); caches && *caches == '/')
        return fs::path(caches) / "tarquil";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return fs::path(home) / ".cache/tarquil";
    return {};
}

bool MakeFolder(const fs::path& folder)
{
    std::error_code error;
    // The return value is false for a folder that already exists, so the error code decides.
    fs::create_directories(folder, error);
    return !error;
}

Status CopyPath(std::u16string_view path, uint32_t capacity, char16_t* buffer)
{
    if (path.size() > capacity) return Status::Failed;
    buffer[path.copy(buffer, capacity)] = 0;
    return Status::Ok;
}

Status GetCacheFolder(const char16_t*, uint32_t capacity, char16_t* buffer)
{
    const fs::path folder = CacheFolder();
    return MakeFolder(folder) ? CopyPath(UTF8to16(folder.native()), capacity, buffer) : Status::Failed;
}

// Reading a whole movie would cost more than its cache files save. Its two ends, where the structure lies,
// catch a change that kept the size and the time.
std::optional<Guid> HashContent(const FileDescriptor& file)
{
    constexpr off_t kEndBytes = 32 << 10;
    struct stat status{};
    // Anything but a regular file, such as a folder, gets no hash.
    if (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;

    HashValueMixerState hash;
    // The path isn't among the facts, so a file renamed in place keeps its hash, while a copy has
    // another inode and gets a new one.
    const int64_t facts[] = {static_cast<int64_t>(status.st_ino), status.st_size, status.st_mtim.tv_sec,
                             status.st_mtim.tv_nsec};
    UpdateHashState(hash, facts, sizeof facts);
    std::string end(std::min(kEndBytes, status.st_size), '\0');
    // Of 100000 bytes this reads those from 0 and from 67232, 32768 each time. A file no longer
    // than that is read twice from 0, which changes nothing but the hash's input.
    for (const uint64_t offset : {uint64_t{0}, status.st_size - end.size()}) {
        if (!file.ReadAt(offset, end.data(), end.size())) return std::nullopt;
        UpdateHashState(hash, end.data(), end.size());
    }
    return GetHashResult(hash);
}

Status IdentifyContent(const char16_t* mediaPath, uint32_t /*flags*/, ContentState* state,
                       GuidText* contentKey)
{
    const std::optional<Guid> content = HashContent(FileDescriptor::Open(mediaPath, O_RDONLY));
    if (!content) return Status::Failed;
    // State and key carry the same hash, once as bytes and once as text.
    state->opaque = content->GuidToBytes();
    *contentKey = {};
    // The key was cleared and its last element is left alone, so the text ends in a zero.
    content->AsUTF8String().copy(contentKey->data(), contentKey->size() - 1);
    return Status::Ok;
}

// A registration is a small file that holds the cache file's path, so that processes needn't lock anything.
// Its name is a hash, through which nothing that the caller passes can lead out of the folder.
fs::path RegistrationPath(const ContentState& state, const GuidText& contentKey, std::u16string_view type)
{
    HashValueMixerState hash;
    UpdateHashState(hash, state.opaque.data(), state.opaque.size());
    // The whole key is hashed, including what follows its text, so the rest must hold the zeros
    // that IdentifyContent leaves there.
    UpdateHashState(hash, contentKey.data(), contentKey.size() - 1);
    UpdateHashState(hash, type.data(), type.size() * sizeof(char16_t));
    const fs::path folder = CacheFolder();
    // Without a cache folder the path is empty, so a look-up can open nothing and reports
    // NotFound.
    return folder.empty() ? folder : folder / "registry" / GetHashResult(hash).AsUTF8String();
}

Status RegisterFile(const ContentState* state, const GuidText* contentKey, const char16_t* cachePath,
                    const char16_t* type, const char16_t*)
{
    const fs::path registration = RegistrationPath(*state, *contentKey, type);
    if (!MakeFolder(registration.parent_path())) return Status::Failed;

    // Written under another name and then renamed, so that a reader sees the old registration or
    // the whole new one, never half of it.
    const std::u16string partial = FileUtils::UniqueFileName(UTF8to16(registration.native()), true);
    std::ofstream file(ToPosixPath(partial), std::ios::binary);
    file << zebcore::string::UTF16to8(cachePath);
    // Closing flushes, so a write that fails only then still shows in the test below.
    file.close();
    if (file && std::rename(ToPosixPath(partial).c_str(), registration.c_str()) == 0) return Status::Ok;
    FileUtils::RemoveFile(partial);
    return Status::Failed;
}

Status FindFile(uint32_t capacity, char16_t* cachePath, const ContentState* state, const GuidText* contentKey,
                const char16_t* type)
{
    std::ifstream file(RegistrationPath(*state, *contentKey, type), std::ios::binary);
    std::string path;
    // Reading up to a zero takes in the whole path, even one with line breaks.
    if (!std::getline(file, path, '\0') || path.empty()) return Status::NotFound;
    return CopyPath(UTF8to16(path), capacity, cachePath);
}

Status FindExistingFile(uint32_t capacity, char16_t* cachePath, const ContentState* state,
                        const GuidText* contentKey, const char16_t* type)
{
    const Status status = FindFile(capacity, cachePath, state, contentKey, type);
    // A registration can outlast its cache file. The caller then gets an empty path, and the
    // registration stays.
    if (Failed(status) || FileUtils::FileOrDirExists(cachePath)) return status;
    *cachePath = 0;
    return Status::NotFound;
}

} // namespace

constinit const MediaAcceleratorSuite kMediaAcceleratorSuite{GetCacheFolder, IdentifyContent, RegisterFile,
                                                             FindFile, FindExistingFile};

void SetMediaCacheFolder(const fs::path& folder)
{
    const std::scoped_lock lock(TheChosenFolder().mutex);
    // A relative folder is fixed against the current directory now, so a later change of directory
    // doesn't move it. An empty one stays empty, which CacheFolder takes for the default.
    TheChosenFolder().path = folder.empty() ? folder : fs::absolute(folder);
}

} // namespace Host

// The codec SDK opens a file faster with the index files that it wrote on an earlier open. They live in the
// host's media cache, under the file's content key.
#pragma once

#include <CodecSDK/ImporterInfo.h>
#include <HostSDK/Suites.h>

#include <optional>
#include <string>

namespace Importer {

// A media file as the media cache knows it.
struct CachedMedia {
    // Nothing without a suite, or when it can't identify the file.
    static std::optional<CachedMedia> Identify(const MediaAcceleratorSuite* suite,
                                               const std::u16string& path);

    // The path of the registered file of that kind, or an empty one.
    std::u16string FindFile(const char16_t* extension) const;

    const MediaAcceleratorSuite* suite = nullptr;
    std::u16string path;
    ContentState state;
    GuidText contentKey{};
};

struct IndexFilePaths {
    std::u16string audio;
    std::u16string video;

    bool AreEmpty() const { return audio.empty() && video.empty(); }
};

// The path of a file without contents is left empty. Nothing unless both files exist, except that a sound
// file has only the audio one; the SDK refuses that alone when it needs the other too.
std::optional<IndexFilePaths> FindIndexFiles(const std::u16string& mediaPath);

// Nothing unless the cache has an index for the demux-decode engine. An empty path for one without contents.
std::optional<std::u16string> FindHardwareVideoIndex(const std::u16string& mediaPath);

// Has the SDK write the indexes of what the open record holds. Only a complete file gets its final name, and
// only such a file is registered. A failure costs nothing but the time of the next open.
void WriteIndexFiles(const CachedMedia& media, mpegInInfo& info);

inline const char16_t* PathOrNull(const std::u16string& path)
{
    return path.empty() ? nullptr : path.c_str();
}

} // namespace Importer

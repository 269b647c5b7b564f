/*
 * Works out which files hold a track's media. ParseUsedReferences picks the 'dref' entries that
 * the sample descriptions name, and ParseReference turns each into a DataReference by way of an
 * alias or a URL. Both ways bring paths to forward slashes and end in ReferenceToFile, which lists
 * the places to look. A default DataReference stands for the movie file itself, and
 * Place::Elsewhere for what can't be looked up as a local file.
 */
#include "DataReferences.h"

#include "Descriptions.h"
#include "MovieText.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

namespace QT {
namespace {

using Place = DataReference::Place;

std::u16string WithSlashes(std::u16string path, char16_t separator)
{
    std::ranges::replace(path, separator, u'/');
    return path;
}

// The last components of a path, or all of it when it has fewer.
std::u16string TailOfPath(const std::u16string& path, int components)
{
    size_t start = path.size();
    // For "a/b/c" and two components, start goes 5, 3, 1 and the answer is "b/c". When the slashes
    // run out start is npos, and the + 1 below wraps it to 0, which gives the whole path.
    for (; components > 0 && start != std::u16string::npos; --components)
        start = start == 0 ? std::u16string::npos : path.rfind(u'/', start - 1);
    return path.substr(start + 1);
}

// The file is looked for beside the movie, and then along the paths, of which the last is the fullest.
DataReference ReferenceToFile(const std::u16string& name, std::vector<std::u16string> paths)
{
    // A name that isn't empty also guarantees that a path is left after the erase, so back() is
    // valid.
    if (name.empty()) return {.place = Place::Elsewhere};
    paths.insert(paths.begin(), name);
    std::erase(paths, u"");
    return {Place::LocalFile, paths.back(), paths};
}

// Aliases

struct AliasRecord {
    // The spans here and in the fields point into the bytes being parsed, so the record must not
    // outlive them.
    ByteSpan shortName;
    int levelsUp =
        0; // From the movie to the folder that it shares with the file, and from there to the file.
    int levelsDown = 0;
    std::map<int16_t, ByteSpan> fields;

    std::u16string Text(int16_t tag) const { return fields.contains(tag) ? DecodeName(fields.at(tag)) : u""; }
};

constexpr int16_t kColonPathTag = 2;
constexpr int16_t kUnicodeNameTag = 14;
constexpr int16_t kPathInVolumeTag = 18;
constexpr int16_t kMountPointTag = 19;

// Consumes 142 bytes in all, name field included, so that the reader stands at the first tagged
// field afterwards. Only this header gives levels; the newer one leaves both at 0, and so yields
// no relative path.
void ParseOldAliasHeader(FieldReader& reader, AliasRecord& alias)
{
    constexpr size_t kKindAndVolume = 42;
    constexpr size_t kNameField = 64;
    constexpr size_t kFileIdentity = 16;
    constexpr size_t kVolumeAttributes = 16;
    alias.shortName = reader.Skip(kKindAndVolume).PascalString(kNameField);
    alias.levelsUp = reader.Skip(kFileIdentity).I16();
    alias.levelsDown = reader.I16();
    reader.Skip(kVolumeAttributes);
}

AliasRecord ParseAliasRecord(FieldReader reader)
{
    constexpr size_t kCreatorAndSize = 6;
    constexpr uint16_t kNewVersion = 3;
    constexpr size_t kNewHeaderSize = 50;
    constexpr int16_t kEndTag = -1;
    AliasRecord alias;
    if (reader.Skip(kCreatorAndSize).U16() == kNewVersion)
        reader.Skip(kNewHeaderSize);
    else
        ParseOldAliasHeader(reader, alias);

    while (reader.Remaining() >= 2 * sizeof(uint16_t)) {
        const int16_t tag = reader.I16();
        if (tag == kEndTag) break;
        const size_t size = reader.U16();
        // A repeated tag replaces the earlier field. A size beyond the end throws.
        alias.fields[tag] = reader.Take(size);
        // Fields are padded to an even length, so one of 5 bytes is followed by 1 more. The pad
        // may be absent at the very end.
        reader.Skip(std::min(size % 2, reader.Remaining()));
    }
    return alias;
}

std::u16string AbsolutePathOf(const AliasRecord& alias)
{
    if (const std::u16string path = alias.Text(kPathInVolumeTag); !path.empty()) {
        std::u16string mountPoint = alias.Text(kMountPointTag);
        if (mountPoint.ends_with(u'/')) mountPoint.pop_back();
        return mountPoint + (path.starts_with(u'/') ? u"" : u"/") + path;
    }
    // "Volume:folder:name", or what QuickTime for Windows made of it: "C:\folder\name".
    const std::u16string path = WithSlashes(WithSlashes(alias.Text(kColonPathTag), u'\\'), u':');
    // Drops the volume and the slashes after it: "Volume/folder/name" and "C//folder/name" both
    // become "/folder/name". A path without a separator gives an empty text.
    const size_t start = path.find_first_not_of(u'/', path.find(u'/'));
    return start == std::u16string::npos ? u"" : u"/" + path.substr(start);
}

// The header's name is cut short at 31 characters by most writers, so it is the last resort.
std::u16string FileNameOf(const AliasRecord& alias, const std::u16string& path)
{
    if (!path.empty()) return TailOfPath(path, 1);
    if (!alias.fields.contains(kUnicodeNameTag)) return TailOfPath(DecodeName(alias.shortName), 1);
    return TailOfPath(
        DecodeBigEndianUTF16(FieldReader(alias.fields.at(kUnicodeNameTag)).Skip(sizeof(uint16_t)).Rest()), 1);
}

DataReference ParseAlias(const FieldReader& reader)
{
    constexpr int kMostLevels = 64;
    const AliasRecord alias = ParseAliasRecord(reader);
    const std::u16string path = AbsolutePathOf(alias);
    std::u16string relative;
    // Going up 2 and down 2 with "/Movies/media/clip.mov" gives "../media/clip.mov"; going up 1
    // means the movie's own folder and adds no "../". The cap keeps a damaged count from building
    // a huge text.
    if (!path.empty() && alias.levelsUp > 0 && alias.levelsUp <= kMostLevels && alias.levelsDown > 0) {
        for (int level = 1; level < alias.levelsUp; ++level)
            relative += u"../";
        relative += TailOfPath(path, alias.levelsDown);
    }
    return ReferenceToFile(FileNameOf(alias, path), {relative, path});
}

// URLs

std::u16string PercentDecoded(std::string_view text)
{
    constexpr size_t kEscapeLength = 3;
    std::vector<uint8_t> bytes;
    while (!text.empty()) {
        uint8_t byte = 0;
        // Both digits must be read for an escape to count: "%41" becomes one byte, while the
        // percent sign of "%4G" is kept as it is.
        const bool isEscape = text.size() >= kEscapeLength && text[0] == '%' &&
                              std::from_chars(&text[1], text.data() + kEscapeLength, byte, 16).ptr ==
                                  text.data() + kEscapeLength;
        bytes.push_back(isEscape ? byte : text[0]);
        text.remove_prefix(isEscape ? kEscapeLength : 1);
    }
    // Decoded only once all bytes are gathered, since several escapes may spell one character.
    return WithSlashes(DecodeName(bytes), u'\\');
}

DataReference ParseUrl(ByteSpan bytes)
{
    const std::string text(bytes.begin(), bytes.end());
    std::u16string path = PercentDecoded(text);
    if (path.empty()) return {};
    for (const std::u16string_view prefix : {u"file://localhost/", u"file:///", u"file:/"}) {
        if (!path.starts_with(prefix)) continue;
        path.erase(0, prefix.size() - 1);
        break;
    }
    const bool namesAnotherMachine = path.starts_with(u"//") || path.find(u"://") != std::u16string::npos;
    if (namesAnotherMachine) return {Place::Elsewhere, PercentDecoded(text), {}};
    return ReferenceToFile(TailOfPath(path, 1), {path});
}

DataReference ParseReference(const Box& entry)
{
    constexpr uint32_t kInMovieFileFlag = 1;
    const FullBoxReader reader(entry.payload);
    if (reader.HasFlag(kInMovieFileFlag)) return {};
    // An alias with nothing after its flags counts as the movie file, like a set flag or an empty
    // URL.
    if (entry.type == "alis"_fourcc) return reader.Remaining() == 0 ? DataReference() : ParseAlias(reader);
    if (entry.type == "url "_fourcc) return ParseUrl(UpToTerminator(reader.Rest()));
    return {.place = Place::Elsewhere};
}

} // namespace

std::vector<DataReference> ParseUsedReferences(ByteSpan payload,
                                               std::span<const SampleDescription> descriptions)
{
    // The stated entry count is skipped; the boxes actually found decide which numbers are valid.
    const std::optional<ByteSpan> table = BoxList::Strict(payload).Find("dref"_fourcc);
    const BoxList entries =
        table ? BoxList::Strict(FullBoxReader(*table).Skip(sizeof(uint32_t)).Rest()) : BoxList();
    if (entries.All().empty() || descriptions.empty()) return {DataReference()};

    // With one entry there is no doubt, whatever number a careless writer gave it.
    std::set<size_t> numbers;
    for (const SampleDescription& description : descriptions)
        numbers.insert(entries.All().size() == 1 ? 1 : DataReferenceNumber(description));

    std::vector<DataReference> used;
    for (const size_t number : numbers) {
        // Numbers start at 1, so 0 is as damaged as one past the last entry.
        Require(number >= 1 && number <= entries.All().size());
        DataReference reference = ParseReference(entries.All()[number - 1]);
        // Different entries can lead to the same place, which is then listed once.
        if (std::ranges::find(used, reference) == used.end()) used.push_back(std::move(reference));
    }
    return used;
}

} // namespace QT

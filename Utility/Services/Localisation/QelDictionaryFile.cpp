#include "QelDictionaryFile.h"

#include "CQelFile.h"
#include "CQelHeapBuffer.h"
#include "QelByteSwap.h"
#include "QelLimits.h"

namespace QelDictionaryFile {
namespace {

using namespace std::string_view_literals;

constexpr uint64_t kSmallestFile = 4;

struct FileEncoding {
    std::string_view mark;
    size_t unitSize;
    bool bigEndian = false;
};

// The first mark that fits decides.
constexpr FileEncoding kFileEncodings[] = {
    {"\xEF\xBB\xBF"sv, sizeof(char)},
    {"\xFF\xFE\0\0"sv, sizeof(char32_t)},
    {"\xFE\xFF\0\0"sv, sizeof(char32_t)},
    {"\xFF\xFE"sv, sizeof(char16_t)},
    {"\xFE\xFF"sv, sizeof(char16_t), true},
    {"\0\0\xFE\xFF"sv, sizeof(char32_t), true},
    {""sv, sizeof(char)},
};

template <class Unit>
std::basic_string<Unit> UnitsOf(std::string_view bytes, bool bigEndian)
{
    std::basic_string<Unit> units(bytes.size() / sizeof(Unit), 0);
    bytes.copy(reinterpret_cast<char*>(units.data()), units.size() * sizeof(Unit));
    const auto swap = sizeof(Unit) == sizeof(char16_t) ? ByteSwap16InPlace : ByteSwap32InPlace;
    if (bigEndian) swap(reinterpret_cast<uint8_t*>(units.data()), static_cast<uint32_t>(units.size()));
    return units;
}

CQelString Decode(std::string_view bytes)
{
    const FileEncoding& encoding =
        *std::ranges::find_if(kFileEncodings, [&](auto& e) { return bytes.starts_with(e.mark); });
    bytes.remove_prefix(encoding.mark.size());
    CQelString text;
    if (encoding.unitSize == sizeof(char32_t))
        text.AssignUTF32(UnitsOf<char32_t>(bytes, encoding.bigEndian).c_str());
    else if (encoding.unitSize == sizeof(char16_t))
        text.AssignUTF16(UnitsOf<char16_t>(bytes, encoding.bigEndian).c_str());
    else
        text.Assign(bytes);
    return text;
}

// Takes what follows a backslash off the text. Answers NUL for an escape that stands for nothing.
char TakeEscape(CQelString& rest)
{
    constexpr uint32_t kDigitsInAByte = 2;
    const char kind = rest[0];
    rest.DeleteLeft(1);
    switch (kind) {
    case '\0': return '\\';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'x': {
        uint8_t byte = 0;
        rest.Mid(0, kDigitsInAByte).GetBinary({&byte, 1});
        rest.DeleteLeft(kDigitsInAByte);
        return static_cast<char>(byte);
    }
    default: return kind;
    }
}

CQelString Unescape(CQelString rest)
{
    CQelString text;
    for (uint32_t backslash = 0; (backslash = rest.Find('\\')) != CQelString::kNotFound;) {
        text.Append(rest.GetText(), backslash);
        rest.DeleteLeft(backslash + 1);
        text += TakeEscape(rest);
    }
    return text + rest;
}

CQelDeletingIndex<CQelString> ParseEntries(CQelString text)
{
    CQelDeletingIndex<CQelString> entries;
    for (CQelString line; text.ExtractToken("\n", line);) {
        line.Trim();
        if (line.EndsWith("\"") && line.StripPrefix("\"")) line.DeleteRight(1);
        if (const auto entry = Split(line))
            entries.Insert(entry->key, std::make_unique<CQelString>(Unescape(entry->text)));
    }
    return entries;
}

} // namespace

std::optional<KeyedText> Split(const CQelString& line)
{
    const uint32_t equals = line.Find('=');
    if (!line.StartsWith(kKeyPrefix) || equals == CQelString::kNotFound) return std::nullopt;
    return KeyedText{line.Mid(0, equals), line.Mid(equals + 1)};
}

std::optional<CQelDeletingIndex<CQelString>> Read(const CQelString& path)
{
    CQelFile file;
    Tessel::CQelHeapBuffer bytes;
    const bool loaded = file.Open(path) && bytes.LoadFile(file, 0, Tessel::CQelHeapBuffer::kWholeFile, 0,
                                                          QelLimits::kDictionaryFileSize);
    if (!loaded || bytes.GetSize() < kSmallestFile) return std::nullopt;
    return ParseEntries(Decode({reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()}));
}

} // namespace QelDictionaryFile

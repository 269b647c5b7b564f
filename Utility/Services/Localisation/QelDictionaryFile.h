// Dictionary files: one "$$$/Key=Text" a line, in UTF-8, UTF-16 or UTF-32.
#pragma once

#include "CQelIndex.h"
#include "CQelString.h"

#include <optional>

namespace QelDictionaryFile {

inline constexpr std::string_view kKeyPrefix = "$$$/";

struct KeyedText {
    CQelString key;
    CQelString text;
};

// Nothing when the line is not of the form "$$$/Key=Text".
std::optional<KeyedText> Split(const CQelString& line);

// Nothing when the file can't be read, or is too small or too large to be a dictionary.
std::optional<CQelDeletingIndex<CQelString>> Read(const CQelString& path);

} // namespace QelDictionaryFile

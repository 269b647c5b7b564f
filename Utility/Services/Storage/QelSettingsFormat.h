// The text of a settings file. Each level of a key is an element, and a value stands between double quotes
// as it is: the format has no escapes.
#pragma once

#include "CQelIndex.h"
#include "CQelValue.h"
#include "IQelXMLObject.h"
#include "QelLimits.h"

#include <optional>
#include <vector>

namespace QelSettingsFormat {

using Values = CQelDeletingIndex<CQelValue>;
using Objects = CQelIndex<IQelXMLObject*>;
using Factories = CQelIndex<IQelXMLObjectFactory*>;

inline constexpr const char* kHeader = "<?xml version=\"1.0\" ?>\n\n";

constexpr bool StartsName(char c)
{
    return QelCharacters::IsLetter(c) || c == '_';
}

constexpr bool ContinuesName(char c)
{
    return StartsName(c) || QelCharacters::IsDigit(c) || c == '-';
}

struct WriteOptions {
    bool emptyValues = false;
    bool sorted = false; // by name, not by hash
};

struct Written {
    CQelString text;
    bool whole = true; // false when a key or value that would not load again as it is was left out
};

// Leaves out levels that start with a digit, and the value of a key that also has levels below it. Any
// other key or value that would not load again as it is is left out too, and the text is then not whole.
Written Write(const CQelString& rootName, const Values& values, const Objects& objects, WriteOptions options);

// An element that a factory is registered for.
struct ObjectSource {
    CQelString name;
    IQelXMLObjectFactory* factory;
    CQelString children; // as an XML text of their own
};

struct Contents {
    Values values;
    std::vector<ObjectSource> objects;
};

// Elements outside the root are checked and passed over.
std::optional<Contents> Parse(const CQelString& text, const CQelString& rootName, const Factories& factories);

} // namespace QelSettingsFormat

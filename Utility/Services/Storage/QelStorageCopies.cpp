#include "QelStorageCopies.h"

namespace {

// Copies of the level's values, each named by `newPrefix` and the rest of its key.
std::vector<CQelValue> RenamedLevel(const CQelStorage& storage, CQelString level, const CQelString& newPrefix)
{
    if (!level.EndsWith(".")) level += ".";
    std::vector<CQelValue> values;
    for (uint32_t position = 0; const CQelString* key = storage.GetKeyAt(position); ++position) {
        const CQelValue* value = storage.GetValueAt(position);
        if (value && key->StartsWith(level, QelCase::Ignore))
            values.emplace_back(newPrefix + key->Mid(level.GetLength()), *value);
    }
    return values;
}

} // namespace

bool CopyStorageValues(const CQelStorage& source, CQelStorage& destination, const CQelString& prefix,
                       const CQelString& newPrefix)
{
    const std::vector<CQelValue> values = RenamedLevel(source, prefix, newPrefix + ".");
    for (const CQelValue& value : values)
        destination.SetValue(value.GetName(), value);
    return !values.empty();
}

bool CopyStorageValuesToPropertyList(const CQelStorage& source, CQelPropertyList& destination,
                                     const CQelString& prefix, const CQelString& newPrefix)
{
    const std::vector<CQelValue> values = RenamedLevel(source, prefix, newPrefix);
    for (const CQelValue& value : values)
        destination.Set(value);
    return !values.empty();
}

void CopyPropertiesToStorage(CQelStorage& destination, const CQelPropertyList& source,
                             const CQelString& newPrefix, const CQelString& prefix)
{
    for (const CQelValue& property : source.GetAll())
        if (CQelString name = property.GetName(); name.StripPrefix(prefix, QelCase::Ignore))
            destination.SetValue(newPrefix + name, property);
}

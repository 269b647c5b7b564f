#include "DebugSettings.h"

#include <zebcore/Debug.h>

#include <charconv>

namespace Importer {

using zebcore::debug::DebugDatabase;

bool GetDebugDatabaseBool(std::string_view key, bool defaultValue)
{
    return DebugDatabase::Instance().GetEntry(key, defaultValue ? "true" : "false") == "true";
}

int32_t GetDebugDatabaseInt(std::string_view key, int32_t defaultValue)
{
    const std::string text = DebugDatabase::Instance().GetEntry(key, std::to_string(defaultValue));
    int32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

bool CachedBoolSetting::Get()
{
    return mValue.Get(DebugDatabase::Instance().ChangeCount(),
                      [this] { return GetDebugDatabaseBool(mKey, mDefault); });
}

} // namespace Importer

#include "DebugSettings.h"

#include "Text.h"

#include <zebcore/Debug.h>

namespace Importer {

using zebcore::debug::DebugDatabase;

bool GetDebugDatabaseBool(std::string_view key, bool defaultValue)
{
    return DebugDatabase::Instance().GetEntry(key, defaultValue ? "true" : "false") == "true";
}

int32_t GetDebugDatabaseInt(std::string_view key, int32_t defaultValue)
{
    return ParseInteger(DebugDatabase::Instance().GetEntry(key, std::to_string(defaultValue)));
}

bool CachedBoolSetting::Get()
{
    return mValue.Get(DebugDatabase::Instance().ChangeCount(),
                      [this] { return GetDebugDatabaseBool(mKey, mDefault); });
}

} // namespace Importer

/*
 * Changes environment variables and puts back what was there, by value or by absence, when the
 * holder is destroyed. ScratchHome keeps one holder for each variable it changes.
 */
#include "Environment.h"

#include <cstdlib>

namespace Testing {
namespace {

void SetVariable(const std::string& name, const std::optional<std::string>& value)
{
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
}

} // namespace

ScopedVariable::ScopedVariable(std::string name, const std::optional<std::string>& value)
    : mName(std::move(name))
{
    // Copied before the change, which may invalidate the pointer from getenv.
    if (const char* old = std::getenv(mName.c_str())) mOldValue = old;
    SetVariable(mName, value);
}

ScopedVariable::~ScopedVariable()
{
    SetVariable(mName, mOldValue);
}

ScratchHome::ScratchHome()
{
    // Built in place in a list, because a ScopedVariable can't be copied or moved.
    mVariables.emplace_back("HOME", Path());
    mVariables.emplace_back("XDG_DATA_DIRS", Path() / "system/share");
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DESKTOP_DIR", "XDG_DOCUMENTS_DIR"})
        mVariables.emplace_back(name, std::nullopt);
}

} // namespace Testing

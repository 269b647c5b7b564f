// Changes to the process's environment that last for a scope.
#pragma once

#include "Files.h"

#include <list>
#include <optional>
#include <string>

namespace Testing {

class ScopedVariable {
public:
    // No value removes the variable.
    ScopedVariable(std::string name, const std::optional<std::string>& value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string mName;
    std::optional<std::string> mOldValue;
};

// A scratch folder that stands in for the home folder, with every shell folder inside it.
class ScratchHome : public ScratchFolder {
public:
    ScratchHome();

private:
    std::list<ScopedVariable> mVariables;
};

} // namespace Testing

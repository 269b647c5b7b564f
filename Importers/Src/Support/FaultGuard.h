// Calls into the host's decoders run inside a structured-exception guard, so that a fault in one becomes a
// failed decode instead of the end of the application. The host's filter reports it.
#pragma once

#include <cstdint>
#include <functional>

namespace Importer {

// Where a guard stands, as the host's filter reports it.
struct GuardSite {
    const char* source;
    int32_t line;
    const char* function;
};

// False when a fault or an exception ended the work. It abandons the work without unwinding it, so own locks,
// frames and completions outside the guard.
[[nodiscard]] bool RunGuarded(const GuardSite& site, const std::function<void()>& work);

} // namespace Importer

// Keeps a decoder's failure from taking the whole application with it.
#pragma once

#include <zebcore/Debug.h>

#include <functional>

namespace Brasque {

// Runs the work, and answers false after reporting an exception or a processor fault on this thread under
// the site's name. Guards may be nested.
//
// A fault abandons the work without unwinding it. So own locks, frames and completions outside the guard,
// and let the work take them by reference. Builds with sanitizers catch nothing, as that would hide faults.
[[nodiscard]] bool RunGuarded(const zebcore::debug::SourceSite& site, const std::function<void()>& work);

} // namespace Brasque

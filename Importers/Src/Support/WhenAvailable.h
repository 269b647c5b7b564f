// Guards calls into the installer of the host's optional components, which may not have started.
#pragma once

#include <functional>

namespace Quillet {

// Runs the function at once if the installer had finished initialising at the process's first call, and
// otherwise drops it. Answers whether it ran.
bool WhenAvailable(const std::function<void()>& function);

} // namespace Quillet

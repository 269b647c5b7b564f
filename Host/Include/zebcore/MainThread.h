// Hands work to the thread that runs the user interface.
#pragma once

#include <functional>

namespace zebcore::threads {

// Never runs the function at once, even on the main thread. Calls run in the order in which they were made.
void CallFromMainThread(std::function<void()> function);

} // namespace zebcore::threads

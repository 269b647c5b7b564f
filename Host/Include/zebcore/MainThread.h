// Hands work to the thread that runs the user interface.
#pragma once

#include <cstdint>
#include <functional>

namespace zebcore::threads {

// Never runs the function at once, even on the main thread. Calls run in the order in which they were made.
// This host has one priority and runs calls while a dialog is modal too, whatever the last two ask.
void CallFromMainThread(std::function<void()> function, int32_t priority, bool duringModalLoop);

} // namespace zebcore::threads

// The main thread's end of CallFromMainThread. The main thread is the one that runs a dialog; between
// dialogs, calls wait.
#pragma once

namespace Host {

// A file descriptor that is readable while calls wait.
int MainThreadCallSignal();
void RunMainThreadCalls();

} // namespace Host

// Keeps the reason for a failed call, since errno doesn't survive the calls that follow it.
#pragma once

namespace Windows {

// Passes the outcome on, and after a failure records errno for LastErrorText.
bool Checked(bool succeeded);
// The same for calls that answer their error number; 0 is success.
bool CheckedCode(int error);

} // namespace Windows

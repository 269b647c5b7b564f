// Keeps the reason for a failed call, since errno doesn't survive the calls that follow it.
#pragma once

namespace Windows {

// Passes the outcome on, and after a failure records errno for LastErrorText.
bool Checked(bool succeeded);

} // namespace Windows

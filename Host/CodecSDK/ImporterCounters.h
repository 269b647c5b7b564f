// What the file importer has been asked to do, for tests to hold against what the caller should ask.
#pragma once

namespace Host {

// Seeks of sound, since the process started.
int SoundSeekCount();

} // namespace Host

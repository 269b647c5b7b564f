// What the file importer has been asked to do, for tests to hold against what the caller should ask.
#pragma once

namespace Host {

// Seeks of sound, since the process started.
int SoundSeekCount();
// Times that libavformat has read a movie's headers, since the process started.
int MovieOpenCount();

} // namespace Host

// What the information call decided beyond the host's record. A deferred stream is left to the host.
#pragma once

namespace Tarquil {

struct StreamDecisions {
    bool deferVideo = false;
    bool deferAudio = false;
    bool mayGrow = false;               // the video track may gain samples
    bool audioReadableDirectly = false; // the last audio track is in the file, readable and of one format
    bool growing = false;               // the file is known to be still being written
    bool spare = false;                 // cleared by every reader, and set by none
};

} // namespace Tarquil

// Whether this machine can decode ProRes RAW, which takes Apple's two libraries and a GPU.
#pragma once

namespace Tarquil {

struct ProResRawEnvironment {
    bool isUsable = false;
    bool hasLittleGPUMemory = false;
};

// Searches the registry and decodes a frame, so it is slow.
ProResRawEnvironment CheckProResRawEnvironment();

// The outcome of the process's one check, for which the first callers wait.
const ProResRawEnvironment& GetProResRawEnvironment();
bool IsProResRawAvailable();

// Of the renderer that the user has chosen just now: whether it is either of those on a GPU, or the first.
bool IsGPUAcceleratedRenderer();
bool IsPrimaryGPURenderer();

} // namespace Tarquil

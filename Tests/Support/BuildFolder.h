// Where the build put the things that tests load and run.
#pragma once

#include <filesystem>

namespace Testing {

std::filesystem::path BuildFolder();
// Generated clips are the same for all presets, which therefore share them.
std::filesystem::path ClipFolder();

inline std::filesystem::path ModulePath()
{
    return BuildFolder() / "lib/Tarquil.so";
}

inline std::filesystem::path DriverPath()
{
    return BuildFolder() / "bin/tarquil-host";
}

} // namespace Testing

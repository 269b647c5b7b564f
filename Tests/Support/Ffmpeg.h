// The ffmpeg program makes the tests' movies, and its decode of them is what ours is held against.
#pragma once

#include "Files.h"

#include <string>

namespace Testing {

// Arguments are split at blanks, so a path among them must be quoted.
std::string Quoted(const std::filesystem::path& path);

// All of these throw when the program fails.

// The movie that `ffmpeg <arguments> <name>` writes. It is made once and then shared by all tests, so
// copy it before changing it.
std::filesystem::path GeneratedClip(const std::string& name, const std::string& arguments);

// What `ffmpeg -i <movie> <arguments> -` writes.
Bytes FfmpegOutput(const std::filesystem::path& movie, const std::string& arguments);

// What `ffprobe <arguments> <movie>` prints.
std::string FfprobeOutput(const std::filesystem::path& movie, const std::string& arguments);

} // namespace Testing

#include "Ffmpeg.h"

#include "BuildFolder.h"
#include "Process.h"

#include <sstream>
#include <unistd.h>

namespace Testing {

namespace fs = std::filesystem;

namespace {

std::string RunQuietly(std::vector<std::string> command, const std::string& arguments,
                       const std::string& last)
{
    command.insert(command.begin() + 1, {"-v", "error"});
    std::istringstream words(arguments);
    for (std::string word; words >> word;)
        command.push_back(word);
    command.push_back(last);

    ProcessResult result = RunProcess(command);
    if (result.status != 0) throw std::runtime_error(command[0] + " " + arguments + ": " + result.errors);
    return std::move(result.output);
}

} // namespace

fs::path GeneratedClip(const std::string& name, const std::string& arguments)
{
    const fs::path folder = ClipFolder() / std::to_string(std::hash<std::string>{}(arguments));
    fs::path clip = folder / name;
    if (fs::exists(clip)) return clip;

    // Tests run side by side, so a clip appears under its name only when it is whole.
    fs::create_directories(folder);
    const fs::path partial = folder / (std::to_string(gettid()) + "-" + name);
    RunQuietly({"ffmpeg", "-y"}, arguments, partial);
    std::error_code madeByAnotherTest;
    fs::create_hard_link(partial, clip, madeByAnotherTest);
    fs::remove(partial);
    return clip;
}

Bytes FfmpegOutput(const fs::path& movie, const std::string& arguments)
{
    const std::string output = RunQuietly({"ffmpeg", "-i", movie}, arguments, "-");
    return {output.begin(), output.end()};
}

std::string FfprobeOutput(const fs::path& movie, const std::string& arguments)
{
    return RunQuietly({"ffprobe"}, arguments, movie);
}

} // namespace Testing

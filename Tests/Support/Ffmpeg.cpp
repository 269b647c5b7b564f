/*
 * Runs ffmpeg and ffprobe as child processes and returns what they print or the file they make.
 * Results that can't change are kept in the clip folder under a hash of their arguments, and
 * MakeOnce lets tests in parallel processes share them. The decode of a generated clip is kept
 * beside the clip; other movies are decoded anew on each call.
 */
#include "Ffmpeg.h"

#include "BuildFolder.h"
#include "Process.h"

#include <iomanip>
#include <sstream>
#include <unistd.h>

namespace Testing {

namespace fs = std::filesystem;

namespace {

std::string RunQuietly(std::vector<std::string> command, const std::string& arguments,
                       const std::string& last)
{
    // Goes right behind the program's name, before the caller's arguments, so that the error
    // output holds only real errors for the exception below.
    command.insert(command.begin() + 1, {"-v", "error"});
    std::istringstream words(arguments);
    // Reads a quoted word as one, blanks included, and takes a plain word as it is.
    for (std::string word; words >> std::quoted(word);)
        command.push_back(word);
    command.push_back(last);

    ProcessResult result = RunProcess(command);
    if (result.status != 0) throw std::runtime_error(command[0] + " " + arguments + ": " + result.errors);
    return std::move(result.output);
}

// Tests run side by side, so a file appears under its name only when it is whole.
fs::path MakeOnce(const fs::path& file, const auto& write)
{
    if (fs::exists(file)) return file;

    fs::create_directories(file.parent_path());
    // The thread's number keeps tests that make the same file at once from writing into each
    // other's partial file.
    const fs::path partial = file.parent_path() / (std::to_string(gettid()) + "-" + file.filename().string());
    write(partial);
    std::error_code madeByAnotherTest;
    // Making a link fails when the name is taken, so the first finished file stays and later
    // makers just drop theirs.
    fs::create_hard_link(partial, file, madeByAnotherTest);
    fs::remove(partial);
    return file;
}

std::string HashOf(const std::string& arguments)
{
    // Other arguments lead to another name, so a changed test doesn't pick up an old result.
    return std::to_string(std::hash<std::string>{}(arguments));
}

} // namespace

std::string Quoted(const fs::path& path)
{
    std::ostringstream text;
    text << std::quoted(path.string());
    return text.str();
}

fs::path GeneratedClip(const std::string& name, const std::string& arguments)
{
    return MakeOnce(ClipFolder() / HashOf(arguments) / name,
                    [&](const fs::path& file) { RunQuietly({"ffmpeg", "-y"}, arguments, file); });
}

// Starting ffmpeg takes longer than most tests do, and a generated clip never changes.
Bytes FfmpegOutput(const fs::path& movie, const std::string& arguments)
{
    const auto decode = [&] { return RunQuietly({"ffmpeg", "-i", movie}, arguments, "-"); };
    // Generated clips lie exactly two levels down, as hash and then name. A movie elsewhere may
    // change between calls, so its output isn't kept.
    if (movie.parent_path().parent_path() == ClipFolder())
        return ReadBytes(MakeOnce(movie.string() + "." + HashOf(arguments),
                                  [&](const fs::path& file) { WriteText(file, decode()); }));
    const std::string output = decode();
    return {output.begin(), output.end()};
}

std::string FfprobeOutput(const fs::path& movie, const std::string& arguments)
{
    return RunQuietly({"ffprobe"}, arguments, movie);
}

} // namespace Testing

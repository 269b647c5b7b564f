// Where the commands' results go: JSON on standard output, files, and progress on a terminal.
#pragma once

#include "Clip.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstdio>

namespace Driver {

using Json = nlohmann::ordered_json;

// On one line. Bytes that aren't UTF-8 are replaced.
void PrintJson(const Json& value);

std::string CodeText(auto code)
{
    return {CharacterAt(code, 0), CharacterAt(code, 1), CharacterAt(code, 2), CharacterAt(code, 3)};
}

// Throws for anything that didn't reach the file, and refuses to write over the movie that is being read.
class OutputFile {
public:
    OutputFile(std::filesystem::path path, const Client::Clip& source);

    void Write(std::span<const std::byte> bytes);
    void Close();

private:
    struct Closer {
        void operator()(FILE* file) const { std::fclose(file); }
    };

    [[noreturn]] void Fail() const;

    std::filesystem::path mPath;
    std::unique_ptr<FILE, Closer> mFile;
};

// Shows only when standard error is a terminal and the run takes a while, and leaves no trace.
class Progress {
public:
    explicit Progress(int64_t total);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void Show(int64_t done);

private:
    using Clock = std::chrono::steady_clock;

    int64_t mTotal;
    Clock::time_point mNextShowing;
    bool mIsShown = false;
};

} // namespace Driver

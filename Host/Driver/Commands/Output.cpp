/*
 * Carries out the output of the commands: JSON lines, files whose failures throw, and a percentage
 * on a terminal.
 */
#include "Output.h"

#include <zebcore/Strings.h>

#include <nlohmann/json.hpp>

#include <cstring>
#include <iostream>

#include <unistd.h>

namespace Driver {

namespace {

constexpr std::chrono::milliseconds kProgressInterval{500};
constexpr std::string_view kClearLine = "\r\x1b[K";

} // namespace

void PrintJson(const Json& value)
{
    std::cout << value.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

OutputFile::OutputFile(std::filesystem::path path, const Client::Clip& source) : mPath(std::move(path))
{
    std::error_code isNew;
    // A file that doesn't exist yet sets the error code and compares as different, so new outputs
    // pass.
    if (equivalent(mPath, zebcore::string::UTF16to8(source.Path()), isNew))
        throw std::runtime_error("the output would replace the movie itself");
    mFile.reset(std::fopen(mPath.c_str(), "wbe"));
    if (!mFile) Fail();
}

void OutputFile::Write(std::span<const std::byte> bytes)
{
    // Writing nothing makes fwrite return 0, which would look like a failure.
    if (!bytes.empty() && std::fwrite(bytes.data(), bytes.size(), 1, mFile.get()) != 1) Fail();
}

void OutputFile::Close()
{
    // The pointer is released first, so the destructor can't close the file again.
    if (std::fclose(mFile.release()) != 0) Fail();
}

void OutputFile::Fail() const
{
    // The reason is fetched before building the message, which could change errno.
    const char* reason = std::strerror(errno);
    throw std::runtime_error("can't write " + mPath.native() + ": " + reason);
}

Progress::Progress(int64_t total)
    : mTotal(total),
      mNextShowing(isatty(STDERR_FILENO) ? Clock::now() + kProgressInterval : Clock::time_point::max())
{}

Progress::~Progress()
{
    if (mIsShown) std::cerr << kClearLine;
}

void Progress::Show(int64_t done)
{
    constexpr double kPercent = 100;
    if (Clock::now() < mNextShowing) return;
    std::cerr << kClearLine << static_cast<int>(kPercent * done / mTotal) << '%';
    mNextShowing = Clock::now() + kProgressInterval;
    mIsShown = true;
}

} // namespace Driver

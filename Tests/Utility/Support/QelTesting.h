// What the tests of the utility library share.
#pragma once

#include "CQelString.h"
#include "PosixPath.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <ostream>
#include <thread>

inline void PrintTo(const CQelString& text, std::ostream* out)
{
    *out << '"' << text.View() << '"';
}

namespace Testing {

// As the library spells it: on a drive, with backslashes.
inline CQelString QelPath(const std::filesystem::path& path)
{
    return CQelString::FromUTF16(Host::ToWindowsPath(path.native()));
}

// Leaves the time limit to the test runner, which knows how loaded the machine is.
template <class Condition>
void WaitUntil(Condition condition)
{
    while (!condition())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// Answers when all have finished. Each is told its number.
template <class Work>
void OnThreads(int count, Work work)
{
    std::vector<std::jthread> threads;
    for (int number = 0; number < count; ++number)
        threads.emplace_back(work, number);
}

} // namespace Testing

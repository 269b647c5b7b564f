// A few bytes can hold one picture, or silence, for years. The importer rightly serves any part of such a
// clip, but a command that reads all of it by default would never end. No long recording is as small as a
// megabyte, so for such a file the command gives up as soon as its pace shows that it would take long.
#pragma once

#include "Clip.h"

#include <chrono>

namespace Driver {

class Patience {
public:
    // `unit` names what is counted, and `option` the way to ask for it all the same.
    Patience(const Client::Clip& clip, int64_t total, std::string unit, std::string option);

    // Throws Client::ImportError to give up.
    void Check(int64_t done);

private:
    using Seconds = std::chrono::duration<double>;
    using Clock = std::chrono::steady_clock;

    struct Mark {
        int64_t done;
        Seconds spent;
    };

    Seconds Spent() const;
    bool IsSmallClip() const;

    const Client::Clip& mClip;
    int64_t mTotal;
    std::string mUnit;
    std::string mOption;
    Clock::time_point mStart = Clock::now();
    Clock::time_point mNextCheck = mStart;
    std::optional<Mark> mFirst;
};

} // namespace Driver

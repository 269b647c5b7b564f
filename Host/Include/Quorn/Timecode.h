// A time as hours, minutes, seconds and frames of a 24-hour day.
#pragma once

#include <zebmediatypes/Time.h>

#include <cstdint>

namespace Quorn {

class Timecode {
public:
    Timecode(zebmediatypes::TickTime time, zebmediatypes::FrameRate rate, zebmediatypes::TimeDisplay display);

    void GetHMSF(int32_t& hours, int32_t& minutes, int32_t& seconds, int32_t& frames) const
    {
        hours = mHours;
        minutes = mMinutes;
        seconds = mSeconds;
        frames = mFrames;
    }

private:
    int32_t mHours = 0;
    int32_t mMinutes = 0;
    int32_t mSeconds = 0;
    int32_t mFrames = 0;
};

} // namespace Quorn

// A time as hours, minutes, seconds and frames of a 24-hour day.
#pragma once

#include <zebmediatypes/Time.h>

namespace Quorn {

class Timecode {
public:
    struct HMSF {
        int hours = 0;
        int minutes = 0;
        int seconds = 0;
        int frames = 0;
    };

    Timecode(zebmediatypes::TickTime time, zebmediatypes::FrameRate rate, zebmediatypes::TimeDisplay display);

    HMSF GetHMSF() const { return mFields; }

private:
    HMSF mFields;
};

} // namespace Quorn

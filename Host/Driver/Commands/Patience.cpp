#include "Patience.h"

#include <zebcore/FileUtils.h>

#include <ctime>

namespace Driver {

namespace {

constexpr uint64_t kSmallClipBytes = 1 << 20;
constexpr std::chrono::seconds kMostTime{10};
// Long enough to even out a group of pictures.
constexpr std::chrono::milliseconds kTimeToTellPace{500};
constexpr std::chrono::milliseconds kCheckInterval{50};

} // namespace

Patience::Patience(const Client::Clip& clip, int64_t total, std::string unit, std::string option)
    : mClip(clip), mTotal(total), mUnit(std::move(unit)), mOption(std::move(option))
{}

void Patience::Check(int64_t done)
{
    if (Clock::now() < mNextCheck || done >= mTotal) return;
    mNextCheck = Clock::now() + kCheckInterval;

    // The first step also pays for loading and setting up, so the pace is taken from there.
    const Mark now{done, Spent()};
    if (!mFirst) mFirst = now;
    const Seconds measured = now.spent - mFirst->spent;
    if (measured < kTimeToTellPace) return;
    const double toCome = static_cast<double>(mTotal - done) / static_cast<double>(done - mFirst->done);
    if (now.spent + measured * toCome <= kMostTime) return;

    if (IsSmallClip())
        throw Client::ImportError("it claims " + std::to_string(mTotal) + " " + mUnit +
                                      ", far more to read than so small a file holds; ask for them with " +
                                      mOption,
                                  HostResult::BadFile);
    mNextCheck = Clock::time_point::max();
}

// Neither a busy machine nor one with many processors counts against the clip.
Patience::Seconds Patience::Spent() const
{
    const Seconds processorTime(static_cast<double>(std::clock()) / CLOCKS_PER_SEC);
    return std::min<Seconds>(processorTime, Clock::now() - mStart);
}

bool Patience::IsSmallClip() const
{
    uint64_t bytes = 0;
    for (const std::u16string& file : mClip.Files())
        bytes += zebcore::utility::FileUtils::GetFileSize(file).value_or(0);
    return bytes <= kSmallClipBytes;
}

} // namespace Driver

/*
 * Keeps a queue of inclusive runs and hands out their frame numbers one at a time from the front.
 * Runs are stored as given, neither sorted nor merged, so a frame listed twice is handed out
 * twice.
 */
#include "FrameOrder.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace Client {

namespace {

std::optional<int32_t> TakeNumber(std::string_view& text)
{
    int32_t number = 0;
    const auto [end, error] = std::from_chars(text.begin(), text.end(), number);
    // from_chars accepts a minus sign, and the text still begins with it here, so "-5" is refused.
    if (error != std::errc{} || text.starts_with('-')) return std::nullopt;
    text = {end, text.end()};
    return number;
}

bool TakeMark(std::string_view& text, char mark)
{
    if (!text.starts_with(mark)) return false;
    text.remove_prefix(1);
    return true;
}

} // namespace

FrameOrder::FrameOrder(std::span<const int32_t> frames)
{
    for (const int32_t frame : frames)
        mRuns.push_back({frame, frame});
}

FrameOrder FrameOrder::All(int32_t frameCount)
{
    FrameOrder order;
    if (frameCount > 0) order.mRuns.push_back({0, frameCount - 1});
    return order;
}

std::optional<FrameOrder> FrameOrder::Parse(std::string_view list)
{
    FrameOrder order;
    do {
        const std::optional<int32_t> first = TakeNumber(list);
        const std::optional<int32_t> last = TakeMark(list, '-') ? TakeNumber(list) : first;
        if (!first || !last) return std::nullopt;
        order.mRuns.push_back({*first, *last});
    } while (TakeMark(list, ','));
    // Text left after the last run, as in "1,2x", refuses the whole list.
    return list.empty() ? std::optional(order) : std::nullopt;
}

int64_t FrameOrder::Count() const
{
    int64_t count = 0;
    // Widened first, since 0-2147483647 holds one frame more than an int32_t can count. A run of
    // 9-0 gives 9 + 1 = 10.
    for (const Run& run : mRuns)
        count += std::abs(int64_t{run.last} - run.first) + 1;
    return count;
}

int32_t FrameOrder::Highest() const
{
    int32_t highest = -1;
    for (const Run& run : mRuns)
        highest = std::max({highest, run.first, run.last});
    return highest;
}

// The order must not be empty. A run of 20-18 gives 20, 19 and 18 and is removed with its last
// frame, so Front and IsEmpty never meet a spent one.
int32_t FrameOrder::Pop()
{
    Run& run = mRuns.front();
    const int32_t frame = run.first;
    if (run.first == run.last)
        mRuns.pop_front();
    else
        run.first += run.first < run.last ? 1 : -1;
    return frame;
}

} // namespace Client

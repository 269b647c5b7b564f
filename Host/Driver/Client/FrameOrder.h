// Which frames to read, and in what order. It is kept as runs, so that a clip's length costs no memory.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string_view>

namespace Client {

class FrameOrder {
public:
    FrameOrder() = default;
    explicit FrameOrder(std::span<const int32_t> frames);
    static FrameOrder All(int32_t frameCount);
    // From a list such as "0-9,20,15", in which a run may also go down. Nothing for any other text.
    static std::optional<FrameOrder> Parse(std::string_view list);

    bool IsEmpty() const { return mRuns.empty(); }
    int64_t Count() const;
    int32_t Highest() const; // -1 when empty

    int32_t Front() const { return mRuns.front().first; }
    int32_t Pop();

private:
    struct Run {
        int32_t first;
        int32_t last;
    };

    std::deque<Run> mRuns;
};

} // namespace Client

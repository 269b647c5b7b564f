// How the QuickTime parser says that it can't answer.
#pragma once

#include <cstdint>
#include <utility>

namespace QT {

// Every failure is negative.
enum class Status : int32_t {
    Ok = 0,
    NotAMovie = static_cast<int32_t>(0xA0800001),    // The file has no complete movie box.
    Damaged = static_cast<int32_t>(0xA0800002),      // The structure contradicts itself or passes a limit.
    Unsupported = static_cast<int32_t>(0xA0800003),  // Sound, but the parser can't represent it.
    CannotOpen = static_cast<int32_t>(0xA0800004),   // Missing, unreadable or not a regular file.
    SeveralEdits = static_cast<int32_t>(0xA0800005), // The track's edit list has more than one edit.
    Absent = static_cast<int32_t>(0xA0800006),       // The track has no such description or extension.
};

// A value, or the reason why there is none; the value is then empty.
template <typename T>
struct [[nodiscard]] Result {
    Result(T found) : value(std::move(found)) {}
    Result(Status failure) : status(failure) {}

    explicit operator bool() const { return status == Status::Ok; }

    Status status = Status::Ok;
    T value{};
};

} // namespace QT

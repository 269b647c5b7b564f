// The system's threads and mutexes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Windows {

inline constexpr uint32_t kNoTimeLimit = 0xFFFFFFFF;

// Recursive. When a thread ends while it holds the mutex, the next one to ask gets it.
class Mutex {
public:
    Mutex();
    ~Mutex();

    bool Lock(uint32_t timeoutMs);
    void Unlock();

private:
    struct State;
    std::unique_ptr<State> mState;
};

struct ThreadOptions {
    std::string name;
    // Counted from 0. A processor that this process may not use leaves the thread free to run on any.
    std::optional<uint32_t> processor;
};

// Letting go of the handle waits for the thread to end, unless it is the thread itself that lets go.
class Thread {
public:
    Thread();
    Thread(Thread&&) noexcept;
    Thread& operator=(Thread&&) noexcept;
    ~Thread();

    // The handle is empty when the system can't start another thread.
    static Thread Start(ThreadOptions options, std::function<void()> body);

    explicit operator bool() const { return mState != nullptr; }

private:
    struct State;
    std::unique_ptr<State> mState;
};

uint32_t CurrentThreadID();
// 0 only gives way to other threads.
void SleepFor(uint32_t milliseconds);

} // namespace Windows

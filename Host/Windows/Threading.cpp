#include <Windows/Threading.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace Windows {
namespace {

constexpr size_t kLongestThreadName = 15;

int LockWithin(pthread_mutex_t& mutex, uint32_t timeoutMs)
{
    using namespace std::chrono;
    if (timeoutMs == kNoTimeLimit) return pthread_mutex_lock(&mutex);
    if (timeoutMs == 0) return pthread_mutex_trylock(&mutex);
    const nanoseconds deadline = steady_clock::now().time_since_epoch() + milliseconds(timeoutMs);
    const timespec until{duration_cast<seconds>(deadline).count(), (deadline % 1s).count()};
    return pthread_mutex_clocklock(&mutex, CLOCK_MONOTONIC, &until);
}

void ApplyToThisThread(const ThreadOptions& options)
{
    pthread_setname_np(pthread_self(), options.name.substr(0, kLongestThreadName).c_str());
    if (!options.processor) return;
    cpu_set_t processors{};
    CPU_SET(*options.processor, &processors);
    sched_setaffinity(0, sizeof processors, &processors);
}

} // namespace

struct Mutex::State {
    pthread_mutex_t mutex;
    uint32_t depth = 0;
};

Mutex::Mutex() : mState(std::make_unique<State>())
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&mState->mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

Mutex::~Mutex()
{
    // A robust mutex is linked into a list of its holder's, and must leave it before it is freed.
    while (mState->depth > 0)
        Unlock();
    pthread_mutex_destroy(&mState->mutex);
}

bool Mutex::Lock(uint32_t timeoutMs)
{
    const int result = LockWithin(mState->mutex, timeoutMs);
    if (result == EOWNERDEAD) {
        pthread_mutex_consistent(&mState->mutex);
        mState->depth = 0;
    } else if (result != 0) {
        return false;
    }
    ++mState->depth;
    return true;
}

void Mutex::Unlock()
{
    --mState->depth;
    pthread_mutex_unlock(&mState->mutex);
}

struct Thread::State {
    ~State()
    {
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else if (thread.joinable())
            thread.join();
    }

    std::thread thread;
};

Thread::Thread() = default;
Thread::Thread(Thread&&) noexcept = default;
Thread& Thread::operator=(Thread&&) noexcept = default;
Thread::~Thread() = default;

Thread Thread::Start(ThreadOptions options, std::function<void()> body)
{
    Thread handle;
    handle.mState = std::make_unique<State>();
    try {
        handle.mState->thread = std::thread([options = std::move(options), body = std::move(body)] {
            ApplyToThisThread(options);
            body();
        });
    } catch (const std::system_error&) {
        return {};
    }
    return handle;
}

uint32_t CurrentThreadID()
{
    return static_cast<uint32_t>(gettid());
}

void SleepFor(uint32_t milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace Windows

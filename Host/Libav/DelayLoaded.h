// A function of one of FFmpeg's libraries, looked up when it is first called. Loading those libraries takes
// longer than most commands that don't need them.
#pragma once

#include <atomic>
#include <thread>

namespace Libav {

enum class Library { avutil, avcodec, avformat, swscale };

// Loads the library if need be, with its logging turned off. Throws when it or the function is missing.
void* FindFunction(Library library, const char* name);

// Loads a library on a thread of its own while the caller does other work first, and waits for it when it
// goes. A first call of one of its functions meanwhile waits for the load instead of loading it again. A
// library that can't be loaded fails at that call, as it would have without this.
class LoadAhead {
public:
    explicit LoadAhead(Library library);
    ~LoadAhead();
    LoadAhead(const LoadAhead&) = delete;
    LoadAhead& operator=(const LoadAhead&) = delete;

private:
    std::thread mThread;
};

template <class Function>
class DelayLoaded;

template <class Result, class... Arguments>
class DelayLoaded<Result(Arguments...)> {
public:
    constexpr DelayLoaded(Library library, const char* name) : mLibrary(library), mName(name) {}

    Result operator()(Arguments... arguments) const
    {
        return reinterpret_cast<Result (*)(Arguments...)>(Resolve())(arguments...);
    }

    // Looks the function up now, so that its first call waits for no other library's load.
    void* Resolve() const
    {
        void* address = mAddress.load(std::memory_order_acquire);
        if (!address) {
            address = FindFunction(mLibrary, mName);
            mAddress.store(address, std::memory_order_release);
        }
        return address;
    }

private:
    Library mLibrary;
    const char* mName;
    mutable std::atomic<void*> mAddress = nullptr;
};

} // namespace Libav

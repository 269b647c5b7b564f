// A function of one of FFmpeg's libraries, looked up when it is first called. Loading those libraries takes
// longer than most commands that don't need them.
#pragma once

#include <atomic>

namespace Libav {

enum class Library { avutil, avcodec, avformat, swscale };

// Loads the library if need be, with its logging turned off. Throws when it or the function is missing.
void* FindFunction(Library library, const char* name);

template <class Function>
class DelayLoaded;

template <class Result, class... Arguments>
class DelayLoaded<Result(Arguments...)> {
public:
    constexpr DelayLoaded(Library library, const char* name) : mLibrary(library), mName(name) {}

    Result operator()(Arguments... arguments) const
    {
        void* address = mAddress.load(std::memory_order_acquire);
        if (!address) {
            address = FindFunction(mLibrary, mName);
            mAddress.store(address, std::memory_order_release);
        }
        return reinterpret_cast<Result (*)(Arguments...)>(address)(arguments...);
    }

private:
    Library mLibrary;
    const char* mName;
    mutable std::atomic<void*> mAddress = nullptr;
};

} // namespace Libav

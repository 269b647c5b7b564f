#include "DelayLoaded.h"

#include "LibavFunctions.h"
#include "Messages.h"

#include <dlfcn.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>

namespace Libav {
namespace {

// The versions whose headers we were built with.
const char* FileNameOf(Library library)
{
    switch (library) {
    case Library::avutil: return "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
    case Library::avcodec: return "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
    case Library::avformat: return "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);
    case Library::swscale: return "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR);
    }
    return "";
}

const char* VersionFunctionOf(Library library)
{
    switch (library) {
    case Library::avutil: return "avutil_version";
    case Library::avcodec: return "avcodec_version";
    case Library::avformat: return "avformat_version";
    case Library::swscale: return "swscale_version";
    }
    return "";
}

// A library is never unloaded, so its handle needn't be kept.
void* LoadFunction(Library library, const char* name)
{
    void* handle = dlopen(FileNameOf(library), RTLD_LAZY | RTLD_LOCAL);
    void* function = handle ? dlsym(handle, name) : nullptr;
    if (!function)
        throw std::runtime_error(std::string("can't load ") + name + " from " + FileNameOf(library));
    return function;
}

} // namespace

void* FindFunction(Library library, const char* name)
{
    static std::mutex mutex;
    const std::scoped_lock lock(mutex);
    // Failures reach the user as results; FFmpeg's own words would only clutter the standard error.
    static const bool quiet = [] {
        void* setLevel = LoadFunction(Library::avutil, "av_log_set_level");
        reinterpret_cast<decltype(&::av_log_set_level)>(setLevel)(AV_LOG_QUIET);
        void* setCallback = LoadFunction(Library::avutil, "av_log_set_callback");
        reinterpret_cast<decltype(&::av_log_set_callback)>(setCallback)(PassOnMessage);
        return true;
    }();
    static_cast<void>(quiet);
    return LoadFunction(library, name);
}

LoadAhead::LoadAhead(Library library)
{
    try {
        mThread = std::thread([library] {
            // Every library has this function, and looking it up makes the first call of it cost nothing
            // more.
            try {
                FindFunction(library, VersionFunctionOf(library));
            } catch (const std::exception&) {
                // The caller's own first call reports it.
                return;
            }
        });
    } catch (const std::system_error&) {
        // Without a thread to spare, the library loads at its first call, as it would have without this.
        return;
    }
}

LoadAhead::~LoadAhead()
{
    if (mThread.joinable()) mThread.join();
}

} // namespace Libav

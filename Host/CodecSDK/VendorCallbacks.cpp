/*
 * Gives the codec library its callbacks, which pass problem texts on to the host's trace if that
 * is enabled for their category and level.
 */
#include <Halvic/VendorCallbacks.h>

#include <zebcore/Debug.h>

namespace Halvic {
namespace {

constexpr char kProblemCategory[] = "CodecSDK";
constexpr int kProblemLevel = 5;

void TraceProblem(const char* text)
{
    if (zebcore::debug::IsTraceEnabled(kProblemCategory, kProblemLevel))
        zebcore::debug::Trace(kProblemCategory, std::string(text) + "\r\n");
}

} // namespace

const CodecSDK::Callbacks& GetMCCallbacks(CallbackKind)
{
    // Static, since callers get a reference; every kind shares it.
    static constexpr CodecSDK::Callbacks kCallbacks{TraceProblem};
    return kCallbacks;
}

} // namespace Halvic

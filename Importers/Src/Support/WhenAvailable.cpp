#include "WhenAvailable.h"

#include <zebcore/Config.h>

#include <atomic>
#include <memory>

namespace Quillet {

namespace {

constexpr char kComponentName[] = "Quillet";

bool HasInitialized()
{
    // The host may keep the callback and run it long after this has returned.
    const auto ran = std::make_shared<std::atomic<bool>>(false);
    zebcore::config::ExecuteOnInitializationCompleted(kComponentName,
                                                      [weak = std::weak_ptr(ran)] {
                                                          if (const auto flag = weak.lock()) *flag = true;
                                                      },
                                                      {});
    return *ran;
}

} // namespace

bool WhenAvailable(const std::function<void()>& function)
{
    static const bool isAvailable = HasInitialized();
    if (isAvailable) function();
    return isAvailable;
}

} // namespace Quillet

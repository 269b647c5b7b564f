#include "FaultGuard.h"

#include <zebcore/Exceptions.h>

namespace Importer {

bool RunGuarded(const GuardSite& site, const std::function<void()>& work)
{
    constexpr bool kHandleEveryException = true;
    return Windows::TryExcept(work, [&site](Windows::ExceptionCode code) {
        return zebcore::utility::exceptions::InternalHiddenFilterWindowsSEHException(
            code, kHandleEveryException, site.source, site.line, site.function);
    });
}

} // namespace Importer

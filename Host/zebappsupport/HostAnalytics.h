// An analytics event goes to whoever listens in this process at the time, and no further.
#pragma once

#include "Broadcast.h"

#include <zebappsupport/Analytics.h>

namespace Host {

Broadcast<zebappsupport::analytics::KwrEvent>& AnalyticsEvents();

} // namespace Host

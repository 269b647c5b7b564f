#include "HostAnalytics.h"

using zebappsupport::analytics::KwrEvent;

Host::Broadcast<KwrEvent>& Host::AnalyticsEvents()
{
    static auto& events = *new Broadcast<KwrEvent>;
    return events;
}

void zebappsupport::analytics::KwrUsageLogger::LogEvent(const KwrEvent& event)
{
    Host::AnalyticsEvents().Send(event);
}

#include "Diagnostics.h"

#include "Text.h"

#include <Windows/SystemInfo.h>

namespace Importer {

bool IsTraceOn(CountedFlag& cached, std::string_view category, int level)
{
    return cached.Get(zebcore::debug::TraceChangeCount(),
                      [&] { return zebcore::debug::IsTraceEnabled(category, level); });
}

void PrintItem(std::ostream& text, FourCC code)
{
    text << FourCCToPrintable(code);
}

// Highest byte first like any other code, so a pixel format reads backwards in a trace.
void PrintItem(std::ostream& text, HostPixelFormat format)
{
    text << FourCCToPrintable(static_cast<FourCC>(format));
}

void ReportAssertion(AssertionSource source, std::string_view function, std::string_view expression,
                     std::string_view message, std::source_location call)
{
    const int line = source.line != 0 ? source.line : static_cast<int>(call.line());
    BreakIntoDebuggerIfAsked(
        zebcore::debug::DoSimpleAssert({source.name, line, function}, expression, message));
}

CrashContext::CrashContext(const zebcore::debug::SourceSite& site,
                           std::function<std::string()> describeValues)
{
    zebcore::debug::detail::PushCrashContextForCurrentThread("Crashed with context",
                                                             zebcore::debug::CheckpointLevel::Error, "crash",
                                                             site, std::move(describeValues));
}

void BreakIntoDebuggerIfAsked(bool isAsked)
{
    if (isAsked && Windows::IsDebuggerPresent()) Windows::DebugBreak();
}

} // namespace Importer

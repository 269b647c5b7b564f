#include "Diagnostics.h"

#include "Text.h"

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

void ReportAssertion(std::string_view function, std::string_view expression, std::string_view message,
                     std::source_location site)
{
    std::string_view file = site.file_name();
    file.remove_prefix(file.find_last_of("/\\") + 1);
    zebcore::debug::DoSimpleAssert({file, static_cast<int>(site.line()), function}, expression, message);
}

} // namespace Importer

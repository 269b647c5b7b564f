// The host's own side of tracing: which categories are on, and where the lines go.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Host {

void SetTraceLevel(std::string_view category, int level);

// Assertions and logged exceptions are written under these categories. They are meant for developers, so
// standard error shows them only when the category is set; a sink always gets them.
inline constexpr std::string_view kAssertionCategory = "Assertion";
inline constexpr std::string_view kExceptionCategory = "Exception";
inline constexpr std::string_view kLogCategory = "Log";

// Takes every line in place of standard error, one call at a time. An empty sink restores the default.
using DiagnosticSink = std::function<void(std::string_view category, std::string_view text)>;
void SetDiagnosticSink(DiagnosticSink sink);

// One line for each crash context of the calling thread, innermost first; empty without one.
std::string DescribeCrashContexts();

} // namespace Host

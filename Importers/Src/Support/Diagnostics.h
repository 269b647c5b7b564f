// Traces, assertions and the null check, all through the host.
#pragma once

#include "DebugSettings.h"

#include <zebcore/Config.h>
#include <zebcore/Debug.h>
#include <zebcore/Profiling.h>
#include <zebcore/Strings.h>
#include <zebmediatypes/FourCC.h>

#include <functional>
#include <memory>
#include <source_location>
#include <sstream>
#include <string>

// IMPORTER_TRACE("Tarquil", 7, "Frame requested: ", frame). The items are evaluated only when the category
// is on. Codes print as four characters, other enumerations as numbers, and UTF-16 as UTF-8.
#define IMPORTER_TRACE(category, level, ...)                                                                 \
    do {                                                                                                     \
        static constinit ::Importer::CountedFlag traceIsOn;                                                  \
        if (::Importer::IsTraceOn(traceIsOn, category, level))                                               \
            ::zebcore::debug::Trace(category, ::Importer::Concatenate(__VA_ARGS__, "\r\n"));                 \
    } while (false)

namespace Importer {

bool IsTraceOn(CountedFlag& cached, std::string_view category, int level);

void PrintItem(std::ostream& text, FourCC code);
void PrintItem(std::ostream& text, HostPixelFormat format);

template <typename Item>
void PrintItem(std::ostream& text, const Item& item)
{
    if constexpr (std::is_convertible_v<Item, std::u16string_view>)
        text << zebcore::string::UTF16to8(item);
    else if constexpr (std::is_enum_v<Item>)
        text << static_cast<int32_t>(item);
    else if constexpr (requires { item.Get(); })
        PrintItem(text, item.Get());
    else
        text << item;
}

std::string Concatenate(const auto&... items)
{
    std::ostringstream text;
    (PrintItem(text, items), ...);
    return std::move(text).str();
}

// Where the host files an assertion: a source's name, and a line of its own where one is fixed.
struct AssertionSource {
    std::string_view name;
    int line = 0; // 0 for the line of the call
};

// Tells the host of something that shouldn't happen, and breaks into an attached debugger when the host asks
// for it. The caller goes on.
void ReportAssertion(AssertionSource source, std::string_view function, std::string_view expression,
                     std::string_view message = {},
                     std::source_location call = std::source_location::current());

// After a report that asked for it.
void BreakIntoDebuggerIfAsked(bool isAsked);

// While it lives, the host's report of a crash on this thread says where the thread was and the values that
// the function describes.
class CrashContext {
public:
    CrashContext(const zebcore::debug::SourceSite& site, std::function<std::string()> describeValues);
    ~CrashContext() { zebcore::debug::detail::PopCrashContextForCurrentThread(); }
    CrashContext(const CrashContext&) = delete;
    CrashContext& operator=(const CrashContext&) = delete;
};

// For a movie, a track or any other reference that must be there: raises the host's null-pointer exception.
template <typename T>
T& GetMovieChecked(const std::shared_ptr<T>& reference)
{
    if (!reference) zebcore::config::DoThrowNullPtrException(zebcore::debug::GetTypeName(typeid(T)));
    return *reference;
}

// A trace-recorder block over the scope that holds it.
class ScopedTraceBlock {
public:
    ScopedTraceBlock(const zebcore::debug::tracerecorder::Sink& sink, std::string_view name, int64_t value)
        : mSink(sink)
    {
        zebcore::debug::tracerecorder::AddBlockBegin(mSink, name, value, mBlock);
    }
    ~ScopedTraceBlock() { zebcore::debug::tracerecorder::AddBlockEnd(mSink, mBlock); }
    ScopedTraceBlock(const ScopedTraceBlock&) = delete;
    ScopedTraceBlock& operator=(const ScopedTraceBlock&) = delete;

private:
    zebcore::debug::tracerecorder::Sink mSink;
    zebcore::debug::tracerecorder::Block mBlock;
};

} // namespace Importer

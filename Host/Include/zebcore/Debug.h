// Debug settings, traces, assertions and crash contexts.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>

namespace zebcore::debug {

class DebugDatabase {
public:
    static DebugDatabase& Instance();

    virtual std::string GetEntry(std::string_view key, std::string_view defaultText) const = 0;
    virtual void SetEntry(std::string_view key, std::string_view text) = 0;
    // Goes up with every change, so that a caller can keep a value until then.
    virtual uint32_t ChangeCount() const = 0;

protected:
    ~DebugDatabase() = default;
};

// A category set to level n shows the traces of levels 0 to n; one that was never set shows none.
bool IsTraceEnabled(std::string_view category, int level);
// Goes up whenever a category's level is set.
uint32_t TraceChangeCount();
void Trace(std::string_view category, std::string_view text);

struct SourceSite {
    std::string_view file;
    int line = 0;
    std::string_view function;
};

// Reports a failed assertion, and answers whether the caller is to break into a debugger if one is attached:
// this host asks for it where assertions are traced. Execution goes on.
bool DoSimpleAssert(const SourceSite& site, std::string_view expression, std::string_view message = {});

std::string GetTypeName(const std::type_info& type);

enum class CheckpointLevel : int32_t { Info = 0, Warning = 1, Error = 2 };

namespace detail {

// Until the matching pop, a report of a fault on this thread includes the message with its level and
// category, the site and the values that the function describes. Contexts nest; the names and texts must
// outlive them.
void PushCrashContextForCurrentThread(std::string_view message, CheckpointLevel level,
                                      std::string_view category, const SourceSite& site,
                                      std::function<std::string()> describeValues);
void PopCrashContextForCurrentThread();

} // namespace detail

} // namespace zebcore::debug

namespace zebcore::logging {

void LogException(const std::exception& exception, std::string_view context);

struct Field {
    std::string_view name;
    std::string_view value;
};

// The stand-in host logs while the trace category "Log" is set.
bool IsEnabled();
void LogMessage(std::string_view name, const debug::SourceSite& site, std::string_view text,
                std::initializer_list<Field> fields);

} // namespace zebcore::logging

/*
 * Keeps the process-wide diagnostic state, which is the debug settings, the trace levels and the
 * sink, together with a chain of crash contexts for each thread. Assertions, logged exceptions and
 * log messages are put into text first and then handed to Trace, which writes one at a time to the
 * sink or else to standard error. An assertion also carries the crash contexts that its own thread
 * has pushed and not yet popped.
 */
#include "HostDiagnostics.h"

#include <zebcore/Debug.h>

#include <boost/core/demangle.hpp>

#include <atomic>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ranges>
#include <shared_mutex>
#include <utility>
#include <vector>

namespace {

// Values by name that any thread may read, with a count of the changes made.
template <typename Value>
class CountedTable {
public:
    std::optional<Value> Find(std::string_view key) const
    {
        // Readers share the lock with each other and wait only for Set. The value is returned as a
        // copy, because a reference could change under the caller once the lock is gone.
        const std::shared_lock lock(mMutex);
        const auto found = mValues.find(key);
        return found == mValues.end() ? std::nullopt : std::optional(found->second);
    }

    void Set(std::string_view key, Value value)
    {
        const std::scoped_lock lock(mMutex);
        mValues.insert_or_assign(std::string(key), std::move(value));
        // Raised after the value is in place, so that whoever sees the new count also finds the
        // new value. Setting the same value again counts too.
        ++mChangeCount;
    }

    uint32_t ChangeCount() const { return mChangeCount; }

private:
    mutable std::shared_mutex mMutex;
    // The transparent comparison lets Find search by string_view without building a string.
    std::map<std::string, Value, std::less<>> mValues;
    std::atomic<uint32_t> mChangeCount = 0;
};

class SettingsDatabase final : public zebcore::debug::DebugDatabase {
public:
    std::string GetEntry(std::string_view key, std::string_view defaultText) const override
    {
        return mEntries.Find(key).value_or(std::string(defaultText));
    }
    void SetEntry(std::string_view key, std::string_view text) override
    {
        mEntries.Set(key, std::string(text));
    }
    uint32_t ChangeCount() const override { return mEntries.ChangeCount(); }

private:
    CountedTable<std::string> mEntries;
};

struct Diagnostics {
    SettingsDatabase settings;
    CountedTable<int> traceLevels;
    // Guards the sink and is held while the sink runs. The mutex isn't recursive, so a sink must
    // neither trace nor set another sink.
    std::mutex outputMutex;
    Host::DiagnosticSink sink;
};

// Never destroyed: the module's statics trace while they go.
Diagnostics& TheDiagnostics()
{
    static auto& diagnostics = *new Diagnostics;
    return diagnostics;
}

std::string DescribeSite(const zebcore::debug::SourceSite& site)
{
    return std::string(site.file) + ":" + std::to_string(site.line) + " " + std::string(site.function);
}

// The message and category are views, so their text has to stay alive until the context is popped.
struct CrashContextRecord {
    std::string_view message;
    zebcore::debug::CheckpointLevel level;
    std::string_view category;
    zebcore::debug::SourceSite site;
    std::function<std::string()> describeValues;
    const CrashContextRecord* outer;
};

// The innermost. A thread keeps no memory of its own once its contexts are popped, and its variable needs no
// destructor: executor threads live until the process ends, and what they kept would be reported as leaked.
constinit thread_local const CrashContextRecord* tInnermostCrashContext = nullptr;

std::string_view NameOf(zebcore::debug::CheckpointLevel level)
{
    using enum zebcore::debug::CheckpointLevel;
    return level == Error ? "error" : level == Warning ? "warning" : "info";
}

} // namespace

void Host::SetTraceLevel(std::string_view category, int level)
{
    TheDiagnostics().traceLevels.Set(category, level);
}

void Host::SetDiagnosticSink(DiagnosticSink sink)
{
    const std::scoped_lock lock(TheDiagnostics().outputMutex);
    TheDiagnostics().sink = std::move(sink);
}

std::string Host::DescribeCrashContexts()
{
    std::string text;
    // The values are described now and not when the context was pushed, so the text shows their
    // present state. Whatever describeValues refers to must therefore live until the pop.
    for (const CrashContextRecord* context = tInnermostCrashContext; context; context = context->outer) {
        text += "\n" + std::string(context->message) + " (" + std::string(NameOf(context->level)) + ", " +
                std::string(context->category) + ") " + DescribeSite(context->site) + ": " +
                context->describeValues();
    }
    return text;
}

namespace zebcore::debug {

DebugDatabase& DebugDatabase::Instance()
{
    // Settings and trace levels are separate tables, so a changed entry here doesn't move
    // TraceChangeCount.
    return TheDiagnostics().settings;
}

bool IsTraceEnabled(std::string_view category, int level)
{
    const auto& levels = TheDiagnostics().traceLevels;
    // While no level was ever set, the atomic count answers without a lock. An empty optional
    // compares less than any number, so a category that wasn't set is off even for level 0; one
    // set to 2 is on for levels 0 to 2 and off for 3.
    return levels.ChangeCount() > 0 && levels.Find(category) >= level;
}

uint32_t TraceChangeCount()
{
    return TheDiagnostics().traceLevels.ChangeCount();
}

void Trace(std::string_view category, std::string_view text)
{
    Diagnostics& diagnostics = TheDiagnostics();
    const std::scoped_lock lock(diagnostics.outputMutex);
    // The sink gets the text untouched, whatever the levels are. Standard error gets it without
    // its trailing line breaks: if there is nothing else in it, npos + 1 wraps to 0 and the text
    // becomes empty.
    if (diagnostics.sink)
        diagnostics.sink(category, text);
    else if (IsTraceEnabled(category, 0))
        std::cerr << '[' << category << "] " << text.substr(0, text.find_last_not_of("\r\n") + 1) << '\n';
}

bool DoSimpleAssert(const SourceSite& site, std::string_view expression, std::string_view message)
{
    // The whole text, crash contexts included, is built before Trace takes the output lock, so a
    // describeValues function may trace without a deadlock.
    Trace(Host::kAssertionCategory, DescribeSite(site) + ": " + std::string(expression) + ": " +
                                        std::string(message) + Host::DescribeCrashContexts());
    // Tells the caller whether the category is switched on, not whether the assertion was written.
    return IsTraceEnabled(Host::kAssertionCategory, 0);
}

std::string GetTypeName(const std::type_info& type)
{
    return boost::core::demangle(type.name());
}

void detail::PushCrashContextForCurrentThread(std::string_view message, CheckpointLevel level,
                                              std::string_view category, const SourceSite& site,
                                              std::function<std::string()> describeValues)
{
    // Owned by the chain from here until its pop.
    tInnermostCrashContext = std::make_unique<CrashContextRecord>(
                                 CrashContextRecord{message, level, category, site, std::move(describeValues),
                                                    tInnermostCrashContext})
                                 .release();
}

void detail::PopCrashContextForCurrentThread()
{
    if (!tInnermostCrashContext) return;
    // Takes the record back from the chain and deletes it at the end of the scope, after its outer
    // link has been read. A pop must run on the thread that pushed, as the chain is the thread's
    // own.
    const std::unique_ptr<const CrashContextRecord> innermost(tInnermostCrashContext);
    tInnermostCrashContext = innermost->outer;
}

} // namespace zebcore::debug

void zebcore::logging::LogException(const std::exception& exception, std::string_view context)
{
    debug::Trace(Host::kExceptionCategory, std::string(context) + ": " + exception.what());
}

bool zebcore::logging::IsEnabled()
{
    return debug::IsTraceEnabled(Host::kLogCategory, 0);
}

void zebcore::logging::LogMessage(std::string_view name, const debug::SourceSite& site, std::string_view text,
                                  std::initializer_list<Field> fields)
{
    // Gives lines such as "a.cpp:12 Run: Load: done [count = 3]". IsEnabled isn't asked here, so a
    // sink gets the line even when the category is off.
    std::string line = DescribeSite(site).append(": ").append(name).append(": ").append(text);
    for (const Field& field : fields)
        line.append(" [").append(field.name).append(" = ").append(field.value).append("]");
    debug::Trace(Host::kLogCategory, line);
}

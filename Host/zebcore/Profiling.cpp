/*
 * Writes how long a stretch of code took to the trace, for a scope when its profiler is destroyed
 * and for a recorded block when it ends.
 */
#include <zebcore/Profiling.h>

#include <zebcore/Debug.h>

namespace zebcore::debug {

namespace {

constexpr std::string_view kProfilerCategory = "Profiler";

void TraceDuration(std::string_view category, const std::string& what, const utility::Timer& timer)
{
    Trace(category, what + " took " + std::to_string(timer.ElapsedMilliseconds()) + " ms");
}

} // namespace

// Whether to trace is settled here, since an empty name keeps the destructor silent.
CodeProfiler::CodeProfiler(std::string_view name, int volume)
    : mName(IsTraceEnabled(kProfilerCategory, volume) ? name : "")
{}

CodeProfiler::~CodeProfiler()
{
    if (!mName.empty()) TraceDuration(kProfilerCategory, std::string(mName), mTimer);
}

void tracerecorder::AddBlockEnd(const Sink& sink, const Block& block)
{
    if (IsTraceEnabled(sink.name, 0))
        TraceDuration(sink.name, std::string(block.name) + " " + std::to_string(block.value), block.timer);
}

} // namespace zebcore::debug

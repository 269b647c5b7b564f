// Timers, profiler scopes and the trace recorder. The stand-in host writes what they measure as traces.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace zebcore::utility {

// Runs from its construction.
class Timer {
public:
    double ElapsedMilliseconds() const
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mStart).count();
    }

private:
    std::chrono::steady_clock::time_point mStart = std::chrono::steady_clock::now();
};

} // namespace zebcore::utility

namespace zebcore::debug {

// Times its own scope when the host profiles at the given volume or more: the level of the trace category
// "Profiler". The name must outlive it.
class CodeProfiler {
public:
    static constexpr int kDefaultVolume = 5;

    explicit CodeProfiler(std::string_view name, int volume = kDefaultVolume);
    ~CodeProfiler();
    CodeProfiler(const CodeProfiler&) = delete;
    CodeProfiler& operator=(const CodeProfiler&) = delete;

private:
    std::string_view mName; // empty when profiling is off
    utility::Timer mTimer;
};

namespace tracerecorder {

// Blocks are recorded when the trace category of the sink's name is set. Names must be constants.
struct Sink {
    std::string_view name;
};

// What the recorder may ask a sink for about its blocks when it shows them; an empty one adds nothing.
using BlockProvider = std::string (*)(int64_t value);

// The count is how many of the sink's blocks the recorder keeps at a time. This host writes each block as a
// trace when it ends, so it neither keeps them nor asks a provider.
constexpr Sink RegisterBlockProvider(std::string_view name, BlockProvider /*provider*/, int32_t /*count*/)
{
    return {name};
}

// The identifier of a stretch of work, which may end on another thread than it began on.
struct Block {
    std::string_view name;
    int64_t value = 0;
    utility::Timer timer;
};

// The block is timed from here. This host writes nothing until the block ends.
inline void AddBlockBegin(const Sink& /*sink*/, std::string_view name, int64_t value, Block& block)
{
    block = {name, value, {}};
}

void AddBlockEnd(const Sink& sink, const Block& block);

} // namespace tracerecorder

} // namespace zebcore::debug

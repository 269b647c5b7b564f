#include <zebcore/Threads.h>

#include <algorithm>
#include <fstream>
#include <sched.h>
#include <set>

namespace zebcore::utility {

namespace {

// The processors that this process may use, which in a container are fewer than the machine's.
cpu_set_t UsableProcessors()
{
    cpu_set_t processors;
    CPU_ZERO(&processors);
    sched_getaffinity(0, sizeof processors, &processors);
    return processors;
}

// The logical processors of one core all list the same siblings.
std::string CoreOf(int processor)
{
    const std::string number = std::to_string(processor);
    std::ifstream file("/sys/devices/system/cpu/cpu" + number + "/topology/thread_siblings_list");
    std::string siblings;
    return file >> siblings ? siblings : number;
}

} // namespace

int CPUCount()
{
    const cpu_set_t processors = UsableProcessors();
    return std::max(CPU_COUNT(&processors), 1);
}

int CPUCount_PhysicalCore()
{
    const cpu_set_t processors = UsableProcessors();
    std::set<std::string> cores;
    for (int processor = 0; processor < CPU_SETSIZE; ++processor) {
        if (CPU_ISSET(processor, &processors)) cores.insert(CoreOf(processor));
    }
    return std::max(static_cast<int>(cores.size()), 1);
}

} // namespace zebcore::utility

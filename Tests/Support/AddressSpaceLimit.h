// Leaves the process only so much more address space for as long as it lives: enough for the small blocks of
// ordinary work, too little for one large block.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace Testing {

class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(uint64_t headroom)
    {
        if (getrlimit(RLIMIT_AS, &mPrevious) != 0) return;
        const rlimit lowered{std::min<rlim_t>(InUse() + headroom, mPrevious.rlim_max), mPrevious.rlim_max};
        mIsSet = setrlimit(RLIMIT_AS, &lowered) == 0;
    }
    ~AddressSpaceLimit()
    {
        if (mIsSet) setrlimit(RLIMIT_AS, &mPrevious);
    }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

    bool IsSet() const { return mIsSet; }

    // The process's address space, in bytes.
    static uint64_t InUse()
    {
        std::ifstream status("/proc/self/status");
        for (std::string word; status >> word;)
            if (word == "VmSize:" && status >> word) return std::stoull(word) << 10;
        return 0;
    }

private:
    rlimit mPrevious{};
    bool mIsSet = false;
};

} // namespace Testing

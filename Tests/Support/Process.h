// Runs another program, without a shell, and collects what it wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Testing {

struct ProcessResult {
    int status = 0; // the exit status, or minus the signal that ended the program
    std::string output;
    std::string errors;
    uint64_t peakMemory = 0; // resident bytes, of the program or of one that it ran
};

ProcessResult RunProcess(const std::vector<std::string>& command);

} // namespace Testing

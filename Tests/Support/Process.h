// Runs another program, without a shell, and collects what it wrote.
#pragma once

#include <string>
#include <vector>

namespace Testing {

struct ProcessResult {
    int status = 0; // the exit status, or minus the signal that ended the program
    std::string output;
    std::string errors;
};

ProcessResult RunProcess(const std::vector<std::string>& command);

} // namespace Testing

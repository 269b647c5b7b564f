// Lets a test watch and break the reads made through Quorn's files and the file-reader suite.
#pragma once

#include "Broadcast.h"
#include "FaultCountdown.h"

#include <cstdint>
#include <string>

namespace Host {

struct FileRead {
    std::u16string path;
    uint64_t offset = 0;
    size_t size = 0; // as asked for
};

// Sent before each read, on the thread that makes it.
Broadcast<FileRead>& FileReads();
FaultCountdown& ReadFault();

} // namespace Host

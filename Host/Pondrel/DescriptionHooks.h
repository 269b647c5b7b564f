// Lets a test watch and break the copies that a track makes of its sample descriptions' whole entries.
#pragma once

#include "Broadcast.h"
#include "FaultCountdown.h"

#include <cstddef>

namespace Host {

struct DescriptionCopy {
    size_t index = 0;
};

// Sent before each copy, on the thread that asks for it.
Broadcast<DescriptionCopy>& DescriptionCopies();
FaultCountdown& DescriptionCopyFault();

} // namespace Host

// How a decode queue tells the driver that a request has ended without its frame.
#pragma once

#include "Broadcast.h"

#include <HostSDK/Results.h>
#include <zebcore/Guid.h>

namespace Host {

enum class DecodeStage { IO, CPU };

struct DecodeFailure {
    zebcore::utility::Guid identifier;
    DecodeStage stage{};
    Status status{};
};

// A request that was cancelled, or whose frame is there already, hasn't failed.
Broadcast<DecodeFailure>& DecodeFailures();

} // namespace Host

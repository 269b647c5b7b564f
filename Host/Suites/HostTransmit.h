// The far end of the transmit suite. The configuration says how many video outputs there are.
#pragma once

#include "Broadcast.h"

#include <HostSDK/Transmit.h>
#include <Plenar/Plenar.h>

namespace Host {

struct TransmittedFrame {
    tmInstance source;
    Pln::PlenarPtr frame;
};

Broadcast<TransmittedFrame>& TransmittedFrames();

size_t TransmitInstanceCount();
// Calls every registered instance back, as when a monitor has been switched on.
void RequestTransmitFrames();

} // namespace Host

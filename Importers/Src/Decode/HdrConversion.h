// Brings a decoded high-dynamic-range frame down to Rec. 709.
#pragma once

#include "Frame.h"

namespace Brasque {

// All of these have BT.2020 primaries.
enum class HdrTransfer : int32_t { None = -1, PQ = 0, BT709 = 1, HLG = 2 };

// In place. False when the frame has no pixels or there is no memory to work in.
[[nodiscard]] bool ConvertHdrToRec709(const Importer::Frame& frame, HdrTransfer transfer);

} // namespace Brasque

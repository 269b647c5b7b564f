// Which gammas go with which of Canon's colour spaces.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace Tarquil::Dialog {

// The codes of the source settings. Clips may carry the first, but it is never offered.
enum class CanonGamma : uint32_t {
    Unlisted = 1,
    BT709 = 2,
    WideDR = 3,
    DCI = 4,
    CanonLog2 = 5,
    CanonLog3 = 6,
    PQWithoutOOTF = 0x20001,
    PQWithOOTF = 0x20002,
};

// In the order of the pop-up, and never empty.
std::span<const CanonGamma> GetAllowedGammas(uint32_t colorSpace);

// The place in that list of this gamma, or else of the first one of its family, or else 0.
size_t FindNearestGamma(uint32_t colorSpace, CanonGamma gamma);

// Localised; empty for a code without a text.
std::u16string GetGammaText(CanonGamma gamma);

} // namespace Tarquil::Dialog

/*
 * Decides which gammas can be chosen for a colour space and what replaces one that can't. A colour
 * space code picks one of four fixed lists; a gamma is looked up there, first by itself and then
 * by its family. The result is an index into that same list, so callers must use it with the same
 * colour space.
 */
#include "CanonGammas.h"

#include "Text.h"

#include <algorithm>

namespace Tarquil::Dialog {

namespace {

using enum CanonGamma;

enum class CanonColorSpace : uint32_t { CinemaGamut = 1, BT2020 = 2, DCIP3 = 3, BT709 = 4 };

// The order also decides the fallback: the first member of a family replaces a missing gamma of
// that family.
constexpr CanonGamma kCinemaGamutGammas[] = {CanonLog2, CanonLog3, BT709, WideDR, DCI};
constexpr CanonGamma kBT2020Gammas[] = {CanonLog2, CanonLog3, BT709, WideDR, PQWithoutOOTF, PQWithOOTF};
constexpr CanonGamma kDCIP3Gammas[] = {CanonLog2, CanonLog3, DCI};
constexpr CanonGamma kBT709Gammas[] = {CanonLog2, CanonLog3, BT709, WideDR};

constexpr std::pair<CanonGamma, std::string_view> kGammaTexts[] = {
    {BT709, "$$$/QuandorUI/CanonRawSetupDialog/kGamma_Rec709=BT.709"},
    {WideDR, "$$$/QuandorUI/CanonRawSetupDialog/kGamma_WideDR=Wide DR"},
    {DCI, "$$$/QuandorUI/CanonRawSetupDialog/kGamma_DCI=DCI"},
    {CanonLog2, "$$$/QuandorUI/CanonRawSetupDialog/kGamma_CanonLog2=Canon Log 2"},
    {CanonLog3, "$$$/QuandorUI/CanonRawSetupDialog/kGamma_CanonLog3=Canon Log 3"},
    {PQWithoutOOTF, "$$$/QuandorUI/CanonRawSetupDialog/kGamma_ST2084=PQ (OOTF Off)"},
    {PQWithOOTF, "$$$/QuandorUI/CanonRawSetupDialog/kGamma_BT2100PQ=PQ (OOTF On)"},
};

// The other family is that of the video gammas.
bool IsCinemaGamma(CanonGamma gamma)
{
    return gamma == Unlisted || gamma == DCI || gamma == CanonLog2 || gamma == CanonLog3;
}

} // namespace

std::span<const CanonGamma> GetAllowedGammas(uint32_t colorSpace)
{
    switch (CanonColorSpace{colorSpace}) {
    case CanonColorSpace::BT2020: return kBT2020Gammas;
    case CanonColorSpace::DCIP3: return kDCIP3Gammas;
    case CanonColorSpace::BT709: return kBT709Gammas;
    // Codes outside 1 to 4 end up here too.
    default: return kCinemaGamutGammas;
    }
}

size_t FindNearestGamma(uint32_t colorSpace, CanonGamma gamma)
{
    const std::span allowed = GetAllowedGammas(colorSpace);
    auto found = std::ranges::find(allowed, gamma);
    // In the BT709 list PQWithOOTF is missing, and the first video gamma is BT709 at 2. The DCIP3
    // list has no video gamma, so WideDR ends at 0 there.
    if (found == allowed.end()) found = std::ranges::find(allowed, IsCinemaGamma(gamma), IsCinemaGamma);
    return found == allowed.end() ? 0 : found - allowed.begin();
}

std::u16string GetGammaText(CanonGamma gamma)
{
    for (const auto& [code, key] : kGammaTexts)
        if (code == gamma) return Importer::Localize(key);
    return {};
}

} // namespace Tarquil::Dialog

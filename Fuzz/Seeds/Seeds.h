// The inputs from which each fuzz target starts: small, sound, and between them of every kind that it reads.
#pragma once

#include "Files.h"

namespace Fuzz {

using Seeds = std::vector<Testing::Bytes>;

Seeds DictionarySeeds();
Seeds H264Seeds();
Seeds HEVCSeeds();
Seeds MovieSeeds();
Seeds SettingsSeeds();

} // namespace Fuzz

// The most that a file can make the library's readers take on. Each is far beyond what the library writes.
#pragma once

#include <cstdint>

namespace QelLimits {

inline constexpr uint64_t kMebibyte = uint64_t{1} << 20;

// In elements, the root among them.
inline constexpr uint32_t kSettingsNesting = 128;
// Each open element is kept until it ends: without a bound, a few bytes of input would take many of memory.
inline constexpr uint32_t kXMLNesting = 256;

inline constexpr uint64_t kDictionaryFileSize = 200 * kMebibyte;

} // namespace QelLimits

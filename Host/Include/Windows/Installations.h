// What is known about the software that is installed on the machine: the registry and files' versions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Windows {

// Of a key below the local machine's root; none when there is no such key.
std::vector<std::u16string> ListRegistryValueNames(std::u16string_view key);

struct ProductVersion {
    uint16_t majorNumber = 0;
    uint16_t minorNumber = 0;

    bool operator==(const ProductVersion&) const = default;
};

// Nothing for a file without version information.
std::optional<ProductVersion> GetProductVersion(std::u16string_view path);

} // namespace Windows

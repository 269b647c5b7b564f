// 16-byte identifiers, and the hash that makes them from other values.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zebcore::utility {

class Guid {
public:
    using Bytes = std::array<uint8_t, 16>;

    constexpr Guid() = default;
    constexpr explicit Guid(const Bytes& bytes) : mBytes(bytes) {}

    static Guid CreateUnique();
    // From 36 characters in either letter case; the bytes are in the order of the text.
    static std::optional<Guid> Parse(std::string_view text);

    constexpr const Bytes& GuidToBytes() const { return mBytes; }
    constexpr bool IsEmpty() const { return *this == Guid{}; }
    std::string AsUTF8String() const; // lower case
    std::u16string AsString() const;

    constexpr auto operator<=>(const Guid&) const = default;

private:
    Bytes mBytes{};
};

// Murmur3's 128-bit hash, seeded with 0, of the bytes fed in, however they were split between calls. Bytes
// are mixed as they come; only those of a block that isn't whole yet are kept.
struct Murmur3MixerState {
    static constexpr size_t kBlockBytes = 16;

    std::array<uint64_t, 2> mixed{}; // by the whole blocks so far
    std::array<uint8_t, kBlockBytes> pending{};
    uint64_t fedCount = 0;
};
using HashValueMixerState = Murmur3MixerState;

void UpdateHashState(Murmur3MixerState& state, const void* bytes, size_t count);
Guid GetHashResult(const Murmur3MixerState& state);

} // namespace zebcore::utility

// The building blocks of the host's byte-packed records.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <type_traits>

// A field that may lie at any address. It reads and assigns like a T, but no reference or pointer to a
// misaligned T can be formed from it.
template <typename T>
class Packed {
public:
    constexpr Packed() = default;
    Packed(T value) : mBytes(std::bit_cast<Bytes>(value)) {}

    T Get() const { return std::bit_cast<T>(mBytes); }
    operator T() const { return Get(); }
    T operator->() const
        requires std::is_pointer_v<T>
    {
        return Get();
    }
    Packed& operator|=(T bits) { return *this = Get() | bits; }

private:
    using Bytes = std::array<std::byte, sizeof(T)>;
    Bytes mBytes{};
};

// Bytes of a record that the importer neither reads nor writes.
template <size_t Count>
struct Reserved {
    std::array<std::byte, Count> bytes{};
};

#define ASSERT_OFFSET(Record, field, offset) static_assert(offsetof(Record, field) == (offset))
#define ASSERT_SLOT(Table, function, slot) static_assert(offsetof(Table, function) == (slot) * sizeof(void*))

// Makes a 16-byte identifier from a seed text and a row of values, with the host's hash.
#pragma once

#include <zebcore/Guid.h>

#include <type_traits>

namespace Importer {

class IdentifierHash {
public:
    explicit IdentifierHash(std::string_view seed) { UpdateHashState(mState, seed.data(), seed.size()); }

    // Its code units, without a terminator.
    IdentifierHash& Add(std::u16string_view text)
    {
        UpdateHashState(mState, text.data(), text.size() * sizeof(char16_t));
        return *this;
    }

    // Its bytes in memory order.
    template <typename T>
        requires std::has_unique_object_representations_v<T> &&
                 (!std::is_convertible_v<T, std::u16string_view>)
    IdentifierHash& Add(const T& value)
    {
        UpdateHashState(mState, &value, sizeof value);
        return *this;
    }

    zebcore::utility::Guid Result() const { return GetHashResult(mState); }

private:
    zebcore::utility::Murmur3MixerState mState;
};

} // namespace Importer

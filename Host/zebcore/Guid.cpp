#include <zebcore/Guid.h>

#include <zebcore/Strings.h>

#include <bit>
#include <charconv>
#include <murmurhash.h>
#include <random>

namespace zebcore::utility {

namespace {

constexpr size_t kGuidTextLength = 36;
constexpr int kHexadecimal = 16;

bool DashComesBefore(size_t byteIndex)
{
    return byteIndex == 4 || byteIndex == 6 || byteIndex == 8 || byteIndex == 10;
}

} // namespace

Guid Guid::CreateUnique()
{
    std::random_device random;
    return Guid(std::bit_cast<Bytes>(std::array{random(), random(), random(), random()}));
}

std::optional<Guid> Guid::Parse(std::string_view text)
{
    if (text.size() != kGuidTextLength) return std::nullopt;

    Bytes bytes;
    const char* next = text.data();
    for (size_t index = 0; index < bytes.size(); ++index, next += 2) {
        if (DashComesBefore(index) && *next++ != '-') return std::nullopt;
        if (std::from_chars(next, next + 2, bytes[index], kHexadecimal).ptr != next + 2) return std::nullopt;
    }
    return Guid(bytes);
}

std::string Guid::AsUTF8String() const
{
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string text;
    for (size_t index = 0; index < mBytes.size(); ++index) {
        if (DashComesBefore(index)) text += '-';
        text += kDigits[mBytes[index] / kHexadecimal];
        text += kDigits[mBytes[index] % kHexadecimal];
    }
    return text;
}

std::u16string Guid::AsString() const
{
    return string::UTF8to16(AsUTF8String());
}

void UpdateHashState(Murmur3MixerState& state, const void* bytes, size_t count)
{
    state.fed.append(static_cast<const char*>(bytes), count);
}

Guid GetHashResult(const Murmur3MixerState& state)
{
    std::array<uint64_t, 2> hash{};
    lmmh_x64_128(state.fed.data(), state.fed.size(), 0, hash.data());
    return Guid(std::bit_cast<Guid::Bytes>(hash));
}

} // namespace zebcore::utility

// A block of bytes that the host's libraries and the plug-ins hand each other: a sample description's data,
// a clip's source settings, the key of a cached frame. It owns its bytes, and a copy copies them; those who
// share one block hold it by a shared reference.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Ost {

class BinaryData {
public:
    BinaryData() = default;
    explicit BinaryData(std::span<const uint8_t> bytes) : mBytes(bytes.begin(), bytes.end()) {}

    bool Empty() const { return mBytes.empty(); }
    size_t Size() const { return mBytes.size(); }
    const uint8_t* Data() const { return mBytes.data(); }
    std::span<const uint8_t> Bytes() const { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
};

using BinaryDataPtr = std::shared_ptr<const BinaryData>;

} // namespace Ost

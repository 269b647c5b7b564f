// The host's GPUs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Frx {

enum class DeviceFramework { Primary = 0, Secondary = 1 };

struct Device {
    std::string name;
    uint64_t memoryBytes = 0;
    bool canDebayer = false;
};

namespace Detail {
// Null when the framework has no device.
std::shared_ptr<const Device> GetPrimaryDevice(DeviceFramework framework);
} // namespace Detail

bool ProResRawDebayerTest(int32_t width, int32_t height, const std::shared_ptr<const Device>& device);
bool EnableAfterburnerZeroCopy();

} // namespace Frx

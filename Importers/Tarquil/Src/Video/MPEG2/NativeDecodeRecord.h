// Whether a media file's video could be decoded natively, as kept in the host's media cache between runs.
#pragma once

#include <HostSDK/Suites.h>

#include <optional>
#include <string>

namespace Tarquil {

class NativeDecodeRecord {
public:
    // Without the suite, or for a file that the host can't identify, nothing is found and nothing is stored.
    NativeDecodeRecord(const MediaAcceleratorSuite* suite, std::u16string mediaPath);

    // Whether the test passed; empty without a valid record.
    std::optional<bool> Load() const;
    // A failure leaves no file behind.
    void Store(bool passed) const;

private:
    std::optional<std::u16string> PathInCache() const;

    const MediaAcceleratorSuite* mSuite; // null unless the file is identified
    std::u16string mMediaPath;
    ContentState mContent;
    GuidText mKey{};
};

} // namespace Tarquil

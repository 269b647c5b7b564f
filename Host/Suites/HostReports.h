// What an importer tells the host through the reporting suites. A report goes to whoever listens at the
// time, and no further.
#pragma once

#include "Broadcast.h"

#include <HostSDK/Types.h>

#include <string>
#include <vector>

namespace Host {

struct UserMessage {
    uint32_t kind = 0;
    std::u16string title;
    std::u16string text;
};

struct FrameFailure {
    PoolID pool = 0;
    uint32_t clipID = 0;
    int64_t frameTime = 0;
    FrameFormat format;
    std::vector<uint8_t> settings;
};

struct UsageReport {
    enum class Kind { Codec, Note, Decoder, Chroma };

    Kind kind{};
    std::u16string path;
    std::u16string text{};
    FourCC codec{};

    bool operator==(const UsageReport&) const = default;
};

Broadcast<UserMessage>& UserMessages();
Broadcast<FrameFailure>& FrameFailures();
Broadcast<UsageReport>& UsageReports();

} // namespace Host

// Tells the user, and the host's usage records, what stands in the way of decoding ProRes RAW.
#pragma once

#include <HostSDK/HostParams.h>

#include <atomic>
#include <string>

namespace Tarquil {

enum class ProResRawText {
    Title,
    HelpLink,
    LittleCudaMemory,
    LittleMemory,
    NeedsGPURenderer,
    CannotDecode,
    NeedsCudaRenderer,
    HeadlessNeedsCuda,
    CudaUnavailable,
    Count,
};

// In the language that the host had when the first one was asked for.
const std::u16string& ProResRawMessages(ProResRawText text);

// For a clip that has just been opened. The warning about memory, the offer to install the decoder and the
// usage report come only once in a process.
void AnnounceProResRawClip(const std::u16string& path, const BasicSuite* basic);

// Goes on telling the user about one clip for as long as the trouble lasts, but not at every frame.
class ProResRawReminder {
public:
    void NoteRequest(const std::u16string& path);

private:
    std::atomic<uint64_t> mTroubledRequests = 0;
};

} // namespace Tarquil

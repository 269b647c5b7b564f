// Feeds a dialog's preview, at full size, to the host's transmit output. Frames are rendered on a thread of
// its own, and only the newest of those that were asked for in the meantime.
#pragma once

#include "DialogDataExchange.h"

#include <HostSDK/Transmit.h>
#include <zebcore/Threads.h>

#include <optional>
#include <vector>

namespace Tarquil::Dialog {

class PreviewTransmit {
public:
    PreviewTransmit() = default;
    ~PreviewTransmit() { StopPreviewTransmit(); }
    PreviewTransmit(const PreviewTransmit&) = delete;
    PreviewTransmit& operator=(const PreviewTransmit&) = delete;

    // When the host wants the current frame again, the function runs on the main thread. If the host has no
    // transmit suite or refuses, the other operations do nothing.
    void StartPreviewTransmit(const PreviewSource& source, std::function<void()> updatePreview);
    // Waits for a frame that is being rendered, and drops one that is still to be.
    void StopPreviewTransmit();

    void Transmit(int64_t frame, std::span<const uint8_t> settings);

private:
    struct PendingFrame {
        int64_t index = 0;
        std::vector<uint8_t> settings;
    };

    static void OnFrameWanted(void* transmit);
    void OnTransmitFrame();
    std::optional<PendingFrame> ExchangePendingFrame(std::optional<PendingFrame> frame);

    PreviewSource mSource;
    tmInstance mInstance;
    std::shared_ptr<std::function<void()>> mUpdatePreview;
    zebcore::threads::ExecutorPtr mExecutor; // only while the instance is registered

    zebcore::threads::RecursiveMutex mPreviewTransmitLock;
    std::optional<PendingFrame> mPendingTransmitFrame; // a task is queued while there is one
};

} // namespace Tarquil::Dialog

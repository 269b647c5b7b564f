/*
 * Sends full-size frames to the host's transmit output from an executor, with one slot for the
 * frame that is wanted next. Transmit fills the slot, and OnTransmitFrame empties it, renders and
 * pushes. In the other direction OnFrameWanted asks the main thread to run the dialog's update
 * function. mExecutor doubles as the sign that the instance is registered, so the start has to
 * succeed before Transmit has any effect.
 */
#include "PreviewTransmit.h"

#include "RecursiveLock.h"
#include "SuiteCache.h"

#include <zebcore/MainThread.h>

#include <utility>

namespace Tarquil::Dialog {

namespace {

// The host's usual priority for a call on its main thread.
constexpr int32_t kTransmitPriority = 0;

const TransmitInvocationSuite* GetTransmitInvocationSuite()
{
    return Importer::CachedSuite<TransmitInvocationSuite>();
}

} // namespace

void PreviewTransmit::StartPreviewTransmit(const PreviewSource& source, std::function<void()> updatePreview)
{
    const TransmitInvocationSuite* suite = GetTransmitInvocationSuite();
    if (!suite) return;

    mSource = source;
    // Shared so that OnFrameWanted can pass on a weak reference, and set before registering
    // because the callback reads it.
    mUpdatePreview = std::make_shared<std::function<void()>>(std::move(updatePreview));
    mInstance = {.hasVideo = 1,
                 .width = static_cast<uint32_t>(source.fullSize.width),
                 .height = static_cast<uint32_t>(source.fullSize.height),
                 .aspectNumerator = 1,
                 .aspectDenominator = 1,
                 .ticksPerFrame = source.ticksPerFrame};
    // Made first, so that nothing can fail between registering and having something to stop.
    auto executor = CreateSubExecutor(zebcore::threads::CreateCPUBoundExecutor(), 1);
    if (suite->registerInstance(&mInstance, OnFrameWanted, this) == Status::Ok)
        mExecutor = std::move(executor);
}

void PreviewTransmit::StopPreviewTransmit()
{
    if (!mExecutor) return;
    ExchangePendingFrame(std::nullopt);
    // The task uses mInstance, so the executor stops before the instance is unregistered. Emptying
    // mExecutor makes a second stop, as from the destructor, return at once.
    std::exchange(mExecutor, nullptr)->Stop();
    GetTransmitInvocationSuite()->unregisterInstance(&mInstance);
    mUpdatePreview.reset();
}

void PreviewTransmit::Transmit(int64_t frame, std::span<const uint8_t> settings)
{
    if (!mExecutor) return;
    const bool isTaskQueued =
        ExchangePendingFrame(PendingFrame{frame, {settings.begin(), settings.end()}}).has_value();
    // If 11 and 12 arrive while 10 is being rendered, 11 posts a task and 12 just replaces 11 in
    // the slot, so 12 is rendered next.
    if (!isTaskQueued) mExecutor->Post([this] { OnTransmitFrame(); });
}

void PreviewTransmit::OnFrameWanted(void* transmit)
{
    const auto& updatePreview = static_cast<PreviewTransmit*>(transmit)->mUpdatePreview;
    zebcore::threads::CallFromMainThread(zebcore::utility::MakeWeakPtrConditionalFunction(updatePreview),
                                         kTransmitPriority, true);
}

void PreviewTransmit::OnTransmitFrame()
{
    // Taken even when there turns out to be no output: a frame left here would make Transmit
    // believe a task is queued, and it would post none.
    const auto pending = ExchangePendingFrame(std::nullopt);
    const TransmitInvocationSuite& suite = *GetTransmitInvocationSuite();
    uint32_t outputCount = 0;
    suite.countVideoOutputs(&mInstance, &outputCount);
    if (!pending || outputCount == 0) return;

    Importer::Frame frame = mSource.Render({.frame = pending->index,
                                            .isFullSize = true,
                                            .size = mSource.fullSize,
                                            .settings = pending->settings});
    if (!frame) return;
    const TransmitFrame entry{frame.Release()};
    const TransmitPush push{.frames = &entry, .frameCount = 1};
    suite.pushVideo(&mInstance, &push);
}

std::optional<PreviewTransmit::PendingFrame>
PreviewTransmit::ExchangePendingFrame(std::optional<PendingFrame> frame)
{
    const Importer::RecursiveLock lock(mPreviewTransmitLock);
    return std::exchange(mPendingTransmitFrame, std::move(frame));
}

} // namespace Tarquil::Dialog

// The host's external video output, such as a reference monitor.
#pragma once

#include <HostSDK/Packed.h>
#include <HostSDK/Results.h>
#include <HostSDK/Types.h>

// One source of frames. The host knows it by its address.
struct tmInstance {
    Reserved<92> reserved0{};
    uint32_t hasVideo = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t aspectNumerator = 0;
    uint32_t aspectDenominator = 0;
    int64_t ticksPerFrame = 0;
    uint32_t fieldType = 0;
    Reserved<4> reserved1{};
};
ASSERT_OFFSET(tmInstance, hasVideo, 92);
ASSERT_OFFSET(tmInstance, ticksPerFrame, 112);
static_assert(sizeof(tmInstance) == 128);

struct TransmitFrame {
    Qpix frame = nullptr;
    Reserved<8> reserved{};
};
static_assert(sizeof(TransmitFrame) == 16);

enum class TransmitMode : uint32_t { Stopped = 0 };
enum class TransmitQuality : uint32_t { Full = 3 };

struct TransmitPush {
    static constexpr int64_t kAtOnce = -1;

    int64_t time = kAtOnce;
    TransmitMode mode = TransmitMode::Stopped;
    TransmitQuality quality = TransmitQuality::Full;
    const TransmitFrame* frames = nullptr;
    uint64_t frameCount = 0;
};
ASSERT_OFFSET(TransmitPush, frames, 16);

struct TransmitInvocationSuite {
    static constexpr char kName[] = "Quandor Transmit Invocation Suite";
    static constexpr int32_t kVersion = 1;

    // Asks for the current frame again. It may come on any thread, but never once unregistering has returned.
    using FrameWanted = void(void* context);

    Status (*registerInstance)(const tmInstance* instance, FrameWanted* callback, void* context);
    Status (*unregisterInstance)(const tmInstance* instance);
    Status (*countVideoOutputs)(const tmInstance* instance, uint32_t* count);
    // Takes the frames' references over, whatever it answers.
    Status (*pushVideo)(const tmInstance* instance, const TransmitPush* push);
};
ASSERT_SLOT(TransmitInvocationSuite, pushVideo, 3);

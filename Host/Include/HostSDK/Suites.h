// The tables of host functions that the basic suite hands out by name and version. Every function may be
// called from any thread.
#pragma once

#include <HostSDK/Packed.h>
#include <HostSDK/Results.h>
#include <HostSDK/Types.h>
#include <zebcore/Guid.h>

// ---- Frames

enum class BufferAccess : int32_t { Read = 0, Write = 1, ReadWrite = 2 };

// A negative row stride puts the pixel address at the top row of a picture that lies bottom-up in memory.
struct QpixSuite {
    static constexpr char kName[] = "Vexmira Qpix Suite";
    static constexpr int32_t kVersion = 1;

    Status (*dispose)(Qpix frame);
    Status (*getPixels)(Qpix frame, BufferAccess access, uint8_t** pixels);
    Status (*getBounds)(Qpix frame, HostRect* bounds);
    Status (*getRowBytes)(Qpix frame, int32_t* rowBytes); // 0 for compressed data and raw buffers
    Status (*getPixelAspect)(Qpix frame, uint32_t* numerator, uint32_t* denominator);
    Status (*getPixelFormat)(Qpix frame, HostPixelFormat* format);
};
ASSERT_SLOT(QpixSuite, getPixelFormat, 5);

struct Qpix2Suite {
    static constexpr char kName[] = "Vexmira Qpix 2 Suite";
    static constexpr int32_t kVersion = 3;

    Status (*getBufferSize)(Qpix frame, size_t* size); // the whole frame, without any slack
};

// Memory is recycled, so a new buffer holds stale bytes. Every buffer is followed by slack that a decoder
// may read. Every caller passes 0 for the arguments named `zero`.
struct QpixCreator2Suite {
    static constexpr char kName[] = "Vexmira Qpix Creator 2 Suite";
    static constexpr int32_t kVersion = 4;

    Status (*createFrame)(Qpix* frame, BufferAccess access, HostPixelFormat format, int32_t width,
                          int32_t height, uint8_t zero, uint16_t zero2, uint32_t aspectNumerator,
                          uint32_t aspectDenominator);
    Status (*createRawBuffer)(Qpix* buffer, BufferAccess access, uint32_t size, uint32_t alignment);
    Status (*createCustomFrame)(Qpix* frame, BufferAccess access, HostPixelFormat format, int32_t width,
                                int32_t height, uint32_t aspectNumerator, uint32_t aspectDenominator,
                                uint32_t dataSize);
    // The pixels start pixelOffset bytes after a multiple of the alignment, and the memory covers whole
    // sectors, so that a sector-aligned read can land in the frame itself.
    Status (*createDiskAlignedFrame)(Qpix* frame, HostPixelFormat format, int32_t width, int32_t height,
                                     uint32_t aspectNumerator, uint32_t aspectDenominator,
                                     uint32_t sectorSize, uint32_t alignment, uint32_t pixelOffset);
    Status (*createFrameWithColorSpace)(Qpix* frame, BufferAccess access, HostPixelFormat format,
                                        int32_t width, int32_t height, uint8_t zero, uint16_t zero2,
                                        uint32_t aspectNumerator, uint32_t aspectDenominator,
                                        const zebcore::utility::Guid* colorSpace);
    Status (*createCustomFrameWithColorSpace)(Qpix* frame, BufferAccess access, HostPixelFormat format,
                                              int32_t width, int32_t height, uint32_t aspectNumerator,
                                              uint32_t aspectDenominator, uint32_t dataSize,
                                              const zebcore::utility::Guid* colorSpace);
};
ASSERT_SLOT(QpixCreator2Suite, createCustomFrameWithColorSpace, 5);

// Adding takes a reference of the cache's own; finding hands out a new one, or answers Status::NotFound.
// A look-up takes the first of the formats that is there. The keyed operations also file a frame under a
// kind, the bytes of its settings and its colour space (all zeros and the Rec. 709 identifier are the
// same); the kinds are the caller's. Every caller passes 0 for the arguments named `zero`.
struct QpixCacheSuite {
    static constexpr char kName[] = "Vexmira Qpix Cache Suite";
    static constexpr int32_t kVersion = 8;

    Status (*addFrame)(PoolID pool, uint32_t clipID, Qpix frame, int32_t index, int32_t zero, int32_t zero2);
    Status (*findFrame)(PoolID pool, uint32_t clipID, int32_t index, uint32_t formatCount,
                        const FrameFormat* formats, Qpix* frame, int32_t zero, int32_t zero2);
    Status (*addRaw)(PoolID pool, Qpix buffer, uint32_t key);
    Status (*findRaw)(PoolID pool, uint32_t key, Qpix* buffer);
    Status (*addNamed)(const char* name, Qpix buffer);
    Status (*findNamed)(const char* name, Qpix* buffer);
    const void* unused[8];
    Status (*addFrameWithKey)(PoolID pool, uint32_t clipID, Qpix frame, int32_t index, uint32_t kind,
                              const void* settings, uint32_t settingsSize,
                              const zebcore::utility::Guid* colorSpace);
    Status (*findFrameWithKey)(PoolID pool, uint32_t clipID, int32_t index, uint32_t formatCount,
                               const FrameFormat* formats, Qpix* frame, uint32_t kind, const void* settings,
                               uint32_t settingsSize, const zebcore::utility::Guid* colorSpace);
};
ASSERT_SLOT(QpixCacheSuite, findNamed, 5);
ASSERT_SLOT(QpixCacheSuite, addFrameWithKey, 14);
ASSERT_SLOT(QpixCacheSuite, findFrameWithKey, 15);

struct MemoryManagerSuite {
    static constexpr char kName[] = "Vexmira Memory Manager Suite";
    static constexpr int32_t kVersion = 4;

    // How much a clip holds outside the frame cache; 0 withdraws the claim.
    Status (*reserveMemory)(PoolID pool, size_t bytes);
};

// ---- Files

enum class AsyncFileHandle : uint64_t { None = 0 };

struct AsyncFileReaderSuite {
    static constexpr char kName[] = "Quandor Async File Reader Suite";
    static constexpr int32_t kVersion = 1;

    // A read that meets the end of the file is Ok, with fewer bytes.
    using Completion = void(void* context, Status status, uint32_t bytesRead, uint32_t bytesRequested);

    // The importer passes 0 as the flags.
    Status (*open)(const HostString* path, uint32_t flags, AsyncFileHandle* file);
    // Reads already queued still complete. A closed handle is refused from then on and never reused.
    Status (*close)(AsyncFileHandle file);
    // The completion runs once, on one of the host's threads, for a read that is accepted. A refused read
    // may be completed too, with a failure, even before the refusal is answered.
    Status (*queueRead)(AsyncFileHandle file, uint64_t offset, uint32_t size, void* destination,
                        Completion* completion, void* context);
};
ASSERT_SLOT(AsyncFileReaderSuite, queueRead, 2);

// What a media file's content was when it was identified.
struct ContentState {
    std::array<uint8_t, 16> opaque{};
};

// The media cache: files that belong to a media file's content and last between runs. Capacities count
// characters, without the NUL that is written after them.
struct MediaAcceleratorSuite {
    static constexpr char kName[] = "Vexmira Media Accelerator Suite";
    static constexpr int32_t kVersion = 4;

    Status (*getCacheFolder)(const char16_t* mediaPath, uint32_t capacity, char16_t* folder);
    // This host knows no flags.
    Status (*identifyContent)(const char16_t* mediaPath, uint32_t flags, ContentState* state,
                              GuidText* contentKey);
    Status (*registerFile)(const ContentState* state, const GuidText* contentKey, const char16_t* cachePath,
                           const char16_t* type, const char16_t* mediaPath);
    // Both answer Ok only for a registered file; the second also requires that it still exists.
    Status (*findFile)(uint32_t capacity, char16_t* cachePath, const ContentState* state,
                       const GuidText* contentKey, const char16_t* type);
    Status (*findExistingFile)(uint32_t capacity, char16_t* cachePath, const ContentState* state,
                               const GuidText* contentKey, const char16_t* type);
};
ASSERT_SLOT(MediaAcceleratorSuite, findExistingFile, 4);

// ---- Texts and time

struct StringSuite {
    static constexpr char kName[] = "Quandor StringSuite";
    static constexpr int32_t kVersion = 1;

    Status (*dispose)(const HostString* string);
    Status (*fromUTF8)(const char* text, HostString* string);
    const void* unused;
    Status (*fromUTF16)(const char16_t* text, HostString* string);
    // On entry, length is the buffer's size, which must have room for a NUL too; on return, the text's
    // length. A null buffer asks for the length alone.
    Status (*toUTF16)(const HostString* string, char16_t* buffer, uint32_t* length);
};
ASSERT_SLOT(StringSuite, toUTF16, 4);

struct LegacySuite {
    static constexpr char kName[] = "Vexmira Legacy Suite";
    static constexpr int32_t kVersion = 1;

    // Fails, with 0 ticks, when either term is 0 or the result doesn't fit.
    Status (*getTicksPerFrame)(uint32_t timescale, uint32_t frameDuration, int64_t* ticks);
};

// ---- Reports

namespace MessageKind {
inline constexpr uint32_t kError = 3;
inline constexpr uint32_t kShowAtOnce = 0x100;
} // namespace MessageKind

struct ErrorSuite {
    static constexpr char kName[] = "Vexmira Error Suite";
    static constexpr int32_t kVersion = 3;

    Status (*postMessage)(uint32_t kind, const char16_t* title, const char16_t* text);
};

struct ImporterErrorReportingSuite {
    static constexpr char kName[] = "Quandor Importer Error Reporting Suite";
    static constexpr int32_t kVersion = 1;

    Status (*reportFrameFailure)(PoolID pool, uint32_t clipID, int64_t frameTime, const FrameFormat* format,
                                 const void* settings, size_t settingsSize);
};

struct UsageReportingSuite {
    static constexpr char kName[] = "Quandor Importer Usage Reporting Suite";
    static constexpr int32_t kVersion = 1;

    Status (*reportCodec)(const char16_t* path, FourCC codec);
    Status (*reportNote)(const char16_t* path, const char16_t* note);
    Status (*reportDecoder)(const char16_t* path, const char16_t* decoder);
    Status (*reportChroma)(const char16_t* path, const char* subsampling);
};
ASSERT_SLOT(UsageReportingSuite, reportChroma, 3);

struct AcceleratedRenderInvocationSuite {
    static constexpr char kName[] = "Quandor Accelerated Render Invocation Suite";
    static constexpr int32_t kVersion = 4;

    Status (*getRendererID)(GuidText* renderer);
};

// ---- Suites that a reader holds but never calls

struct ThreadedWorkSuite {
    static constexpr char kName[] = "Vexmira Threaded Work Suite";
    static constexpr int32_t kVersion = 2;
};

struct ImporterFileManagerSuite {
    static constexpr char kName[] = "Importer File Manager Suite";
    static constexpr int32_t kVersion = 4;
};

struct EarlierErrorSuite {
    static constexpr char kName[] = "Vexmira Error Suite";
    static constexpr int32_t kVersion = 2;
};

struct TimeSuite {
    static constexpr char kName[] = "Vexmira Time Suite";
    static constexpr int32_t kVersion = 1;
};

// The host has no decoder for ProRes RAW or Canon Cinema RAW Light. These stand in for them, and the clips
// here hold what they "decode":
//     const InstalledCanonRaw decoder;
//     const Client::Clip clip = Open(WriteMovie(mScratch / "a.crm", MakeCanonRawMovie()));
#pragma once

#include "CodecRegistry.h"
#include "MovieBuilder.h"

namespace Testing {

// ---- Clips. Every frame has a sample, and a Canon frame a metadata sample, unlike any other's.

struct RawClip {
    uint16_t width = 64;
    uint16_t height = 32;
    int32_t frameCount = 8;
};

// What the first metadata sample of a Canon clip says that the camera was set to.
inline constexpr int32_t kAsShotKelvin = 3200;
inline constexpr float kAsShotTint = 2;

Bytes RawSampleOf(int32_t frame);
Bytes CanonMetadataOf(int32_t frame);
MovieSpec MakeProResRawMovie(const RawClip& clip = {});
// Track 1 is the metadata. It needs the extension .crm to get source settings.
MovieSpec MakeCanonRawMovie(const RawClip& clip = {});

// The picture that a double makes, as a frame of that format stores it. It is bright at the top and dark at
// the bottom, with a bar whose place tells the sample. The metadata and every setting change its colours.
Bytes DevelopRawPicture(const FrameFormat& format, std::span<const uint8_t> sample,
                        std::span<const uint8_t> metadata, std::span<const uint8_t> settings);

// ---- Decoders

// Gives the host decompressors for these codecs while it lives, and watches over them. A sample of no bytes
// fails to decode.
class RawDecoderDouble {
public:
    // MadeWithAnError: the factory answers an error, and hands out a working decompressor all the same.
    enum class Defect {
        None,
        CannotBeMade,
        MadeWithAnError,
        RefusesSetUp,
        RunsOutOfMemory,
        FailsToDecode,
        RefusesAsync
    };

    struct Counts {
        int made = 0;
        int setUps = 0;
        int ended = 0;
        int decodes = 0;
    };

    explicit RawDecoderDouble(std::vector<FourCC> codecs);
    ~RawDecoderDouble();
    RawDecoderDouble(const RawDecoderDouble&) = delete;
    RawDecoderDouble& operator=(const RawDecoderDouble&) = delete;

    void SetDefect(Defect defect);
    Counts GetCounts() const;

    // From now on an asynchronous decode only starts, as on a GPU, and keeps its decompressor until the test
    // completes it.
    void HoldDecodes();
    void AwaitHeldDecodes(size_t count);
    // Waits for one if need be. It then runs on the caller's thread.
    void CompleteOldestDecode();

private:
    struct Shared;
    class Decompressor;

    std::vector<FourCC> mCodecs;
    std::shared_ptr<Shared> mShared;
};

// With the reader of as-shot settings.
class InstalledCanonRaw : public RawDecoderDouble {
public:
    InstalledCanonRaw();
    ~InstalledCanonRaw();
};

// With Apple's libraries in the registry, and a GPU that is the renderer. The importer checks these once in a
// process, so install them before it sees its first ProRes RAW clip.
class InstalledProResRaw : public RawDecoderDouble {
public:
    InstalledProResRaw();
    ~InstalledProResRaw();

    const ScratchFolder& Folder() const { return mFolder; }

private:
    ScratchFolder mFolder;
};

} // namespace Testing

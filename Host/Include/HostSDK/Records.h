// The byte-packed records that selectors pass; Selectors.h says which selector takes which.
#pragma once

#include <Crondel/ImmersiveVideo.h>
#include <HostSDK/Packed.h>
#include <HostSDK/Selectors.h>
#include <HostSDK/Types.h>
#include <Ostrel/ColorSpaces.h>
#include <zebcore/Guid.h>

#include <span>

// Where the host keeps a clip's importer object between selectors.
using ImporterSlot = Packed<void*>;

// ---- The module

struct ImporterInformationRecord {
    Reserved<8> reserved0;
    // A yes-or-no answer in four bytes. With a bool here, the fields after it would move down by
    // three and the offset assertions would fail.
    Packed<uint32_t> canMoveOrCopy;
    Reserved<24> reserved1;
    Packed<uint32_t> hasSourceSettings;
    Reserved<8> reserved2;
    Packed<uint32_t> keepsFilesOpen;
    Packed<uint32_t> priority;
    Packed<uint32_t> canDeliverAsynchronously;
    Reserved<12> reserved3;
    Packed<uint32_t> readsAudioDirectly;
    Reserved<24> reserved4;
    Packed<uint32_t> identifiesFiles;
    Packed<uint32_t> hasCaptions;
};
// Packed, Reserved, bool and char members have an alignment of 1, so the compiler adds no padding
// and a gap has to be spelled out. Here 8 + 4 + 24 puts hasSourceSettings at 36. The assertions
// stand mostly after gaps, so that a wrong Reserved count stops the build.
ASSERT_OFFSET(ImporterInformationRecord, canMoveOrCopy, 8);
ASSERT_OFFSET(ImporterInformationRecord, hasSourceSettings, 36);
ASSERT_OFFSET(ImporterInformationRecord, keepsFilesOpen, 48);
ASSERT_OFFSET(ImporterInformationRecord, readsAudioDirectly, 72);
ASSERT_OFFSET(ImporterInformationRecord, identifiesFiles, 100);
ASSERT_OFFSET(ImporterInformationRecord, hasCaptions, 104);

struct FormatRecord {
    Packed<FourCC> fileType;
    Packed<uint32_t> flags;
    Reserved<4> reserved0;
    std::array<char, 256> name{}; // UTF-8
    Reserved<32> reserved1;
    // Two extensions are stored as "mov", NUL, "mp4", NUL, NUL. The 256 bytes must also hold the
    // final NUL, without which a reader would run on into whatever follows.
    std::array<char, 256> extensions{}; // each ends in a NUL, and an empty one ends the list
};
ASSERT_OFFSET(FormatRecord, name, 12);
ASSERT_OFFSET(FormatRecord, extensions, 300);

struct PreferencesRec {
    Packed<void*> buffer;
    Packed<uint32_t> size;
};
ASSERT_OFFSET(PreferencesRec, size, 8);

using SubtypeName = std::array<char16_t, 256>;

struct UncompressedSubtype {
    Packed<FourCC> codec;
    // Read and written as a whole: Get returns a copy of all 512 bytes, so build the name in a
    // local SubtypeName and assign that.
    Packed<SubtypeName> name;
};
ASSERT_OFFSET(UncompressedSubtype, name, 4);
static_assert(sizeof(UncompressedSubtype) == 516);

namespace Capability {
// Fills the low eight bits, and the others are single bits above them, so the values combine with
// a bitwise or: kBasic, kSourceSettings and kProRes together are 0x6ff. To ask for all of kBasic,
// compare the masked value with 0xff, as a test for nonzero passes on any one of its bits.
inline constexpr uint32_t kBasic = 0xff;
inline constexpr uint32_t kProResRaw = 0x100;
inline constexpr uint32_t kSourceSettings = 0x200;
inline constexpr uint32_t kProRes = 0x400;
inline constexpr uint32_t kProResPassThrough = 0x800;
inline constexpr uint32_t kZeroCopy = 0x1000;
} // namespace Capability

struct CapabilityRec {
    Packed<uint32_t> requested;
    Packed<uint32_t> known;   // out
    Packed<uint32_t> granted; // out
    Packed<FourCC> codec;
    Packed<uint32_t> colorManaged; // out
};
ASSERT_OFFSET(CapabilityRec, colorManaged, 16);

// ---- Opening and describing a clip

struct FileAccessRec {
    Reserved<8> reserved;
    Packed<FourCC> fileType;
    Packed<const char16_t*> path;
};
ASSERT_OFFSET(FileAccessRec, fileType, 8);
ASSERT_OFFSET(FileAccessRec, path, 12);

struct FileOpenRec {
    FileAccessRec file;
    Reserved<16> reserved0;
    // The importer's place differs between records: it is at 36 here, at 12 in AsShotSettingsRec
    // and at 0 in many others. Reach it through the record's own type, never by casting a record
    // to an ImporterSlot.
    ImporterSlot importer;
    Reserved<8> reserved1;
    Packed<PoolID> poolID;
};
ASSERT_OFFSET(FileOpenRec, importer, 36);
ASSERT_OFFSET(FileOpenRec, poolID, 52);

using EffectName = std::array<char16_t, 260>;

struct imFileInfoRec8 {
    bool hasVideo = false;
    bool hasAudio = false;
    Packed<int32_t> width;
    Packed<int32_t> height;
    Reserved<2> reserved0;
    Packed<int16_t> depth;
    Packed<FourCC> codec;
    // This enum and alphaType lie in the record without Packed and must be one byte wide: 18 + 1 +
    // 3 gives alphaType its 22. A wider underlying type would move everything below.
    FieldType fieldType{};
    Reserved<3> reserved1;
    AlphaType alphaType{};
    Reserved<8> reserved2;
    bool isStill = false;
    bool hasNoDuration = false;
    Reserved<1> reserved3;
    Packed<uint32_t> pixelAspectNumerator;
    Packed<uint32_t> pixelAspectDenominator;
    Reserved<8> reserved4;
    Packed<uint32_t> supportsAsyncFrames;
    Packed<uint32_t> supportsSyncFrames;
    Packed<uint32_t> hasDVFrameData;
    Packed<uint32_t> dvFormatCode;
    Packed<uint32_t> isReferenceMovie;
    Reserved<12> reserved5;
    // The string record takes 16 bytes, not those of a pointer: 82 + 16 + 4 + 8 is the 110
    // asserted for hasEmbeddedLook.
    Packed<HostString> codecDescription; // the host's to dispose of
    Packed<uint32_t> colorManagement;
    Reserved<8> reserved6;
    Packed<uint32_t> hasEmbeddedLook;
    Packed<uint32_t> bitsPerComponent;
    Reserved<44> reserved7;
    Packed<uint32_t> timescale;
    Packed<uint32_t> frameDuration;
    // With a timescale of 24000 and a frame duration of 1001, 240 frames last 240240 units, or
    // 10.01 seconds. The field is a signed 32-bit one, so at that timescale it overflows after
    // 89478 seconds, a little under 25 hours. Check before narrowing a longer count.
    Packed<int32_t> duration; // in timescale units
    Packed<uint32_t> channelCount;
    Packed<float> sampleRate;
    Packed<AudioSampleType> sampleType;
    Packed<uint64_t> sampleFrames;
    Packed<uint32_t> audioIsSequentialOnly;
    ImporterSlot importer;
    Packed<void*> sourceSettings; // a host block, kept by the host with the clip
    // One byte wide, which leaves clipID at the odd offset 215. Packed is what lets such a field
    // be read without a misaligned access.
    bool hasFrameRate = false;
    Packed<uint32_t> clipID; // in: the stream asked about
    Reserved<518> reserved8;
    bool hasCaptionStreams = false;
    Reserved<4097> reserved9;
    bool isGrowing = false;
    Reserved<1> reserved10;
    Packed<EffectName> sourceSettingsEffect;
    // FindImmersiveVideoMetadataInQTFile wants pointers to four separate fields, and Packed gives
    // out none. Pass it the fields of a local ImmersiveVideoMetadata and assign that whole. As the
    // function leaves the fields alone when it answers false, a default local then describes flat
    // video.
    Packed<Crondel::ImmersiveVideoMetadata> immersiveVideo;
    bool hasClosedCaptions = false;
    Reserved<2> reserved11;
    Packed<uint32_t> knownCapabilities;
    Packed<uint32_t> capabilities;
    Packed<uint32_t> colorManaged;
};
ASSERT_OFFSET(imFileInfoRec8, depth, 12);
ASSERT_OFFSET(imFileInfoRec8, alphaType, 22);
ASSERT_OFFSET(imFileInfoRec8, isStill, 31);
ASSERT_OFFSET(imFileInfoRec8, pixelAspectNumerator, 34);
ASSERT_OFFSET(imFileInfoRec8, supportsAsyncFrames, 50);
ASSERT_OFFSET(imFileInfoRec8, codecDescription, 82);
ASSERT_OFFSET(imFileInfoRec8, hasEmbeddedLook, 110);
ASSERT_OFFSET(imFileInfoRec8, timescale, 162);
ASSERT_OFFSET(imFileInfoRec8, hasCaptionStreams, 737);
ASSERT_OFFSET(imFileInfoRec8, isGrowing, 4835);
ASSERT_OFFSET(imFileInfoRec8, sourceSettingsEffect, 4837);
ASSERT_OFFSET(imFileInfoRec8, knownCapabilities, 5376);
ASSERT_OFFSET(imFileInfoRec8, colorManaged, 5384);

// The display flags of a file description: a frame rate, one kind of display, and options.
namespace TimeDisplayFlags {
inline constexpr uint32_t kRateMask = 0xffff;
// Covers exactly the four kinds below it. Mask before comparing, since options may be set too:
// 0x140000 masked is 0x40000, drop-frame timecode, and the 0x100000 left over is kHourUnits.
inline constexpr uint32_t kKindMask = 0xf0000;
inline constexpr uint32_t kFrameCount = 0x10000;
inline constexpr uint32_t kTimecode = 0x20000;
inline constexpr uint32_t kDropFrameTimecode = 0x40000;
inline constexpr uint32_t kFeetAndFrames = 0x80000;
inline constexpr uint32_t kHourUnits = 0x100000;
inline constexpr uint32_t kHourTens = 0x200000;
inline constexpr uint32_t kSecondsOnly = 0x800000;
inline constexpr uint32_t kTrimLeadingZeros = 0x1000000;
} // namespace TimeDisplayFlags

struct FileDescriptionRec {
    ImporterSlot importer;
    Reserved<8> reserved;
    // In and out: read the room that the host gives before overwriting it with the size needed. It
    // is signed, so compare it with a size_t only after ruling out negative values.
    Packed<int32_t> capacity; // becomes the size needed when the text doesn't fit
    Packed<char*> buffer;
    Packed<uint32_t> timeDisplayFlags;
};
ASSERT_OFFSET(FileDescriptionRec, capacity, 16);
ASSERT_OFFSET(FileDescriptionRec, timeDisplayFlags, 28);

struct SampleTableEntry {
    // The top bit of the word that also holds the duration, which leaves 31 bits for the latter:
    // 0x800003e9 is a sync sample that lasts 1001. Mask the flag off before adding durations up,
    // and keep a duration below 0x80000000, or it would read as a sync flag.
    static constexpr uint32_t kSyncFlag = 0x80000000;

    uint32_t durationAndSyncFlag = 0;
    uint32_t size = 0;
};

struct SampleTableRec {
    ImporterSlot importer;
    Reserved<8> reserved;
    // In bytes, not entries: at 8 bytes an entry, 1000 samples need 8000. The 32 bits run out at
    // 536870912 entries.
    Packed<uint32_t> byteCount;        // out
    Packed<SampleTableEntry*> entries; // null to ask for the byte count alone
};
ASSERT_OFFSET(SampleTableRec, byteCount, 16);
ASSERT_OFFSET(SampleTableRec, entries, 20);

struct TrackAtomRec {
    ImporterSlot importer;
    Reserved<8> reserved;
    Packed<FourCC> type;
    Packed<uint32_t> size;
    Packed<void*> buffer;
};
ASSERT_OFFSET(TrackAtomRec, type, 16);
ASSERT_OFFSET(TrackAtomRec, buffer, 24);

struct TimeInfoRec {
    ImporterSlot importer;
    Reserved<8> reserved;
    std::array<char, 18> originalTimecode{};
    // Signed, while the track's timescale and frame duration are unsigned. In a direct comparison
    // the signed side is converted, and -1 would count as 4294967295.
    Packed<int32_t> originalTimescale;
    Packed<int32_t> originalFrameDuration;
    std::array<char, 18> trackTimecode{};
    Packed<uint32_t> trackTimescale;
    Packed<uint32_t> trackFrameDuration;
    std::array<char, 40> originalReel{};
    std::array<char, 40> trackReel{};
    std::array<char, 256> comment{};
};
ASSERT_OFFSET(TimeInfoRec, originalTimecode, 16);
ASSERT_OFFSET(TimeInfoRec, comment, 148);

struct DVRecordingInfoRec {
    Packed<uint32_t> day;
    Packed<uint32_t> month;
    Packed<uint32_t> year;
    Packed<uint32_t> hours;
    Packed<uint32_t> minutes;
    Packed<double> seconds;
    Reserved<160> reserved;
};
ASSERT_OFFSET(DVRecordingInfoRec, seconds, 20);
static_assert(sizeof(DVRecordingInfoRec) == 188);

struct CodecPrivateRec {
    ImporterSlot importer;
    Reserved<8> reserved0;
    Packed<uint32_t> stream;
    Reserved<4> reserved1;
    // Stands here without Packed, so its own alignment counts. Offset 24 suits it, and 24 + 16
    // leads to size at 40 and data at 44.
    zebcore::utility::Guid format; // out
    Packed<uint32_t> size;         // out
    Packed<void*> data;            // out: a host block, the host's to dispose of
};
ASSERT_OFFSET(CodecPrivateRec, stream, 16);
ASSERT_OFFSET(CodecPrivateRec, format, 24);
ASSERT_OFFSET(CodecPrivateRec, data, 44);

// ---- Colour and source settings

enum class ColorKind : uint32_t { Unset = 0, ColorCodes = 3 };

struct ColorSpaceRec {
    ImporterSlot importer;
    Packed<ColorKind> kind;
    Reserved<36> reserved;
    // Colour codes that go with the kind ColorCodes. Set both together, because kind is what tells
    // a reader whether there are any.
    Packed<vmxSEIColorCodesRec> codes;
};
ASSERT_OFFSET(ColorSpaceRec, codes, 48);

struct EmbeddedLookRec {
    ImporterSlot importer;
    Packed<uint32_t> bufferSize;
    Reserved<4> reserved0;
    Packed<void*> buffer;         // null to ask for the size
    Packed<HostString> matchName; // out: the host's to dispose of
    Reserved<64> reserved1;
    // A whole ColorSpaceRec, with an importer slot of its own at 104 besides the one at 0. Its
    // codes are therefore at 104 + 48 = 152 of this record.
    ColorSpaceRec color;
};
ASSERT_OFFSET(EmbeddedLookRec, buffer, 16);
ASSERT_OFFSET(EmbeddedLookRec, color, 104);

struct AsShotSettingsRec {
    Packed<void*> settings;
    Packed<uint32_t> size;
    ImporterSlot importer;
};
ASSERT_OFFSET(AsShotSettingsRec, importer, 12);

struct SourceSettingsDialogRec {
    ImporterSlot importer;
    Packed<void*> settings;
    Reserved<4> reserved;
    bool busy = false;
};
ASSERT_OFFSET(SourceSettingsDialogRec, busy, 20);

// ---- Files

struct MoveOrCopyRec {
    ImporterSlot importer;
    Reserved<8> reserved;
    Packed<const char16_t*> source;
    Packed<const char16_t*> destination;
    // False asks for a copy, which leaves the source where it is.
    bool move = false;
};
ASSERT_OFFSET(MoveOrCopyRec, source, 16);
ASSERT_OFFSET(MoveOrCopyRec, move, 32);

struct FileIdentifierRec {
    // There is no importer slot here: the file is known by its path alone, so the answer can't
    // lean on a clip's state.
    Packed<const char16_t*> path;
    GuidText identifier{}; // out
};
ASSERT_OFFSET(FileIdentifierRec, identifier, 8);

struct FileListRec {
    ImporterSlot importer;
    Reserved<8> reserved;
    Packed<HostString> path;
    // The list takes two calls, the first with 0 to learn the number and the second with room for
    // that many. Test for 0 before writing the count, as the same field carries question and
    // answer.
    Packed<int32_t> count;     // 0 asks for the number of files
    Packed<HostString*> files; // out: the host's to dispose of
};
ASSERT_OFFSET(FileListRec, path, 16);
ASSERT_OFFSET(FileListRec, files, 36);

// ---- Frames

struct PixelFormatRec {
    ImporterSlot importer;
    Packed<HostPixelFormat> pixelFormat;
};
ASSERT_OFFSET(PixelFormatRec, pixelFormat, 8);

struct DecimatedSizeRec {
    ImporterSlot importer;
    Reserved<8> reserved;
    Packed<HostPixelFormat> pixelFormat;
    // Level 0 is the full size. At level 2, 1920 x 1080 becomes 480 x 270.
    Packed<uint32_t> level; // how many times the size is halved
    Packed<int32_t> width;  // out
    Packed<int32_t> height; // out
};
ASSERT_OFFSET(DecimatedSizeRec, pixelFormat, 16);
ASSERT_OFFSET(DecimatedSizeRec, height, 28);

struct FrameDescriptorRec {
    Packed<const void*> settings;
    Packed<HostPixelFormat> queriedFormat;
    Packed<int32_t> queriedWidth;
    Packed<int32_t> queriedHeight;
    Reserved<8> reserved0;
    Packed<int32_t> field;
    Packed<int32_t> quality;
    // The host's proposal on entry and the answer on return, so read it before assigning. The
    // queried format and size above are a separate set of fields.
    Packed<HostPixelFormat> chosenFormat; // in and out
    Packed<int32_t> chosenWidth;
    Packed<int32_t> chosenHeight;
    Reserved<16> reserved1;
    ImporterSlot importer;
    Packed<uint32_t> allowsLowQuality;
};
ASSERT_OFFSET(FrameDescriptorRec, field, 28);
ASSERT_OFFSET(FrameDescriptorRec, importer, 64);
ASSERT_OFFSET(FrameDescriptorRec, allowsLowQuality, 72);

// Zero is Export, so a zeroed record reads as an export and not as Unspecified. 1 and 2 have no
// name here, and a switch over the mode needs a way out for them.
enum class RequestMode : int32_t { Unspecified = -1, Export = 0, Playing = 3, Preroll = 4 };

struct imSourceVideoRec {
    ImporterSlot importer;
    Reserved<4> reserved0;
    Packed<int64_t> frameTime;          // in ticks
    // Points to the host's array and is paired with formatCount; Formats() joins the two and
    // copies nothing, so its span is good only while that array is.
    Packed<const FrameFormat*> formats; // in order of preference
    Packed<uint32_t> formatCount;
    Reserved<4> reserved1;
    Packed<Qpix*> outFrame;
    Packed<const void*> settings; // the clip's source settings, or null
    Packed<int32_t> settingsSize;
    Reserved<16> reserved2;
    Packed<int32_t> quality;
    Packed<RequestMode> mode;
    Packed<double> speed;
    Packed<double> playbackRate;       // negative when playing backwards
    zebcore::utility::Guid colorSpace; // all zeros means Rec. 709

    // A null pointer gives an empty span whatever the count says. Get is needed because span's
    // constructor takes a real pointer and would not see one in a Packed.
    std::span<const FrameFormat> Formats() const { return {formats.Get(), formats ? formatCount.Get() : 0}; }
    std::span<const uint8_t> Settings() const
    {
        // The size has to be checked before the cast below: as a size_t, -1 would become
        // 18446744073709551615 and the span would cover all of memory. A null pointer or a size of
        // 0 also gives an empty span, so callers need no test of their own.
        if (!settings || settingsSize <= 0) return {};
        return {static_cast<const uint8_t*>(settings.Get()), static_cast<size_t>(settingsSize)};
    }
};
ASSERT_OFFSET(imSourceVideoRec, frameTime, 12);
ASSERT_OFFSET(imSourceVideoRec, outFrame, 36);
ASSERT_OFFSET(imSourceVideoRec, quality, 72);
ASSERT_OFFSET(imSourceVideoRec, colorSpace, 96);
static_assert(sizeof(imSourceVideoRec) == 112);

struct AsyncImporterRec {
    ImporterSlot importer;
    Reserved<8> reserved;
    // The function and the object go out together. The object then comes back as the first field
    // of AsyncRequestRec and AsyncAliasRec, where other records have the importer slot.
    Packed<AsyncEntryFunction*> entry; // out
    Packed<void*> asyncImporter;       // out
};
ASSERT_OFFSET(AsyncImporterRec, entry, 16);
ASSERT_OFFSET(AsyncImporterRec, asyncImporter, 24);

struct AsyncRequestRec {
    Packed<void*> asyncImporter;
    Reserved<4> reserved;
    // The complete synchronous request, nested at 12, so code that serves an imSourceVideoRec can
    // be shared. That offset is a multiple of 4 but not of 8, and its 64-bit fields rely on
    // Packed.
    imSourceVideoRec request;
};
ASSERT_OFFSET(AsyncRequestRec, request, 12);

struct AsyncAliasRec {
    Packed<void*> asyncImporter;
    Reserved<12> reserved0;
    // The answer replaces the time asked about, so keep a copy if the original is needed
    // afterwards.
    Packed<int64_t> frameTime; // in and out
    Reserved<12> reserved1;
    Packed<double> playbackRate;
};
ASSERT_OFFSET(AsyncAliasRec, frameTime, 20);
ASSERT_OFFSET(AsyncAliasRec, playbackRate, 40);

// ---- Audio

struct imImportAudioRec7 {
    Packed<int64_t> position; // the first sample frame
    Packed<uint32_t> frameCount;
    // Channels are apart, not interleaved: buffers[1][n] is the second channel at sample frame
    // position + n. The pointers are const but the samples are writable. The record doesn't say
    // how many channels there are, so the count has to come from what is known of the clip.
    Packed<float* const*> buffers; // one for each channel
    ImporterSlot importer;
};
ASSERT_OFFSET(imImportAudioRec7, importer, 20);

using ChannelLabels = std::array<uint32_t, 32>;

struct AudioChannelLayoutRec {
    ImporterSlot importer;
    // Fill a local ChannelLabels and assign it. Writing to an element of labels.Get() compiles,
    // but changes a temporary copy and leaves the record as it was.
    Packed<ChannelLabels> labels;
};
ASSERT_OFFSET(AudioChannelLayoutRec, labels, 8);

// ---- Captions

enum class CaptionFormat : uint32_t {
    Unknown = 0,
    Teletext = 1,
    Cea608 = 608,
    Cea708 = 708,
    TimedText = static_cast<uint32_t>("TTML"_fourcc),
};

struct imInitiateAsyncClosedCaptionScanRec {
    ImporterSlot importer;
    Reserved<8> reserved;
    // The state of one scan. It is handed out here, passed in with every
    // imGetNextClosedCaptionRec, and ends with imCompleteAsyncClosedCaptionScanRec; a scan that is
    // never completed keeps it allocated.
    Packed<void*> cursor;            // out
    // Signed here but unsigned in imGetNextClosedCaptionRec, so a negative value must not be
    // carried over.
    Packed<int64_t> timescale;       // out
    Packed<uint64_t> timeMultiplier; // out
    Packed<int64_t> duration;        // out
};
ASSERT_OFFSET(imInitiateAsyncClosedCaptionScanRec, cursor, 16);
ASSERT_OFFSET(imInitiateAsyncClosedCaptionScanRec, duration, 40);

// A caption lies at time x timeMultiplier / timescale seconds.
struct imGetNextClosedCaptionRec {
    ImporterSlot importer;
    Reserved<8> reserved0;
    Packed<void*> cursor;
    Packed<float> progress;
    Packed<uint64_t> timeMultiplier;
    Packed<uint64_t> timescale;
    // With a multiplier of 1001 and a timescale of 30000, a time of 300 is 10.01 seconds. In
    // integers multiply first: 300 / 30000 is already 0.
    Packed<uint64_t> time;
    Packed<CaptionFormat> format;
    Packed<uint8_t*> buffer;   // in
    Packed<uint64_t> capacity; // in: the size of the buffer
    Reserved<504> reserved1;
    // The bytes of this caption, far from capacity: 72 + 504 = 576. Both are 64 bits wide and
    // count bytes.
    Packed<uint64_t> byteCount;
};
ASSERT_OFFSET(imGetNextClosedCaptionRec, cursor, 16);
ASSERT_OFFSET(imGetNextClosedCaptionRec, byteCount, 576);

struct imCompleteAsyncClosedCaptionScanRec {
    ImporterSlot importer;
    Reserved<8> reserved;
    // Clearing it after freeing keeps the host's record from holding a dangling pointer.
    Packed<void*> cursor; // freed and cleared
};
ASSERT_OFFSET(imCompleteAsyncClosedCaptionScanRec, cursor, 16);

struct StoredCaptionDataRec {
    ImporterSlot importer;
    Reserved<8> reserved;
    Packed<const char*> importerGuid;
    Packed<char*> buffer; // null to ask for the size
    Packed<uint32_t> neededSize;
    // A pointer to a 64-bit count kept elsewhere, unlike neededSize, which is a 32-bit value in
    // the record itself. Store the count through the pointer; assigning to the field would replace
    // the pointer.
    Packed<uint64_t*> writtenSize;
    Packed<uint32_t> sizeWasQueried;
};
ASSERT_OFFSET(StoredCaptionDataRec, importerGuid, 16);
ASSERT_OFFSET(StoredCaptionDataRec, sizeWasQueried, 44);

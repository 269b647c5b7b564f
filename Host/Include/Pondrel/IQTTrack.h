// One track of a parsed movie. It never changes, so any thread may ask it anything, and it may outlive its
// movie. Tables are built anew by each call: keep them.
//
// A track's one edit is honoured: durations, counts and times are those of what it shows. An empty edit
// before it delays the track by as much as it exceeds the delay that all picture and sound tracks share.
#pragma once

#include <Ostrel/BinaryData.h>
#include <Pondrel/SampleDescription.h>
#include <Pondrel/Samples.h>
#include <Pondrel/Status.h>

#include <memory>

namespace QT {

constexpr FourCC kVideoMedia = "vide"_fourcc;
constexpr FourCC kSoundMedia = "soun"_fourcc;
constexpr FourCC kCaptionMedia = "clcp"_fourcc;
constexpr FourCC kTimecodeMedia = "tmcd"_fourcc;
constexpr FourCC kMetadataMedia = "meta"_fourcc;

// The size in the track header, in whole pixels.
struct VisualSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

class IQTTrack {
public:
    virtual ~IQTTrack() = default;

    // The handler type: one of the constants above, or 'text', 'sbtl' and so on.
    virtual FourCC GetMediaType() const = 0;
    virtual bool IsEnabled() const = 0;
    virtual VisualSize GetVisualSize() const = 0;

    // The media's units in a second. 0 only in a track that isn't readable.
    virtual uint32_t GetTimescale() const = 0;

    // In those units, delay included; never negative. It may well exceed 32 bits.
    virtual int64_t GetDuration() const = 0;

    // Sample descriptions

    virtual size_t GetDescriptionCount() const = 0;

    // All zero for an index that the track doesn't have.
    virtual const SampleDescription& GetDescription(size_t index = 0) const = 0;
    FourCC GetCodec(size_t index = 0) const { return GetDescription(index).codec; }

    // Whether all have the first one's codec, picture size, depth and palette, or its sound format.
    virtual bool DoDescriptionsAgree() const = 0;

    // Copies for those who keep a description's bytes: the whole entry, or what follows the size and type
    // of its first extension of that type. Both fail with Status::Absent and leave the data as it was.
    virtual Status GetSampleDescriptionData(size_t index, Ost::BinaryData& data) const = 0;
    virtual Status GetSampleDescriptionExtension(size_t index, FourCC type, Ost::BinaryData& data) const = 0;

    // Where the media is

    // At most one of these holds: all media is in the movie file, or all of it is in one other file that a
    // reference names. Neither holds for media spread over several files or behind another kind of reference.
    virtual bool IsSelfContained() const = 0;
    virtual bool IsInReferencedFile() const = 0;

    // The track's entry in the list that ResolveExternalReferences makes. It is also its index in the movie.
    virtual uint32_t GetDataReferenceIndex() const = 0;

    // False when descriptions or sample tables are missing or disagree, or the timescale or picture size is 0
    // or beyond the parser's limits. Every table of such a track answers Status::Damaged.
    virtual bool IsReadable() const = 0;

    // Whether the movie is marked as being recorded, or its file ended before this track's samples did.
    virtual bool MayGrow() const = 0;

    // Samples

    // Fails with SeveralEdits; with Unsupported for an edit at another speed; with Damaged. ForDecoding can't
    // express a delay and answers SeveralEdits for one. For PCM sound, use GetAudioRanges.
    virtual Result<SampleTable> GetSamples(SampleOrder order = SampleOrder::Presentation,
                                           SampleScope scope = SampleScope::Shown) const = 0;

    // Whether any sample of the media is not a sync sample.
    virtual bool HasDeltaFrames() const = 0;

    // Whether the samples of the media differ in duration.
    virtual bool HasVariableDurations() const = 0;

    // Pictures that depend on others

    // How many pictures of the ForDecoding table, in display order, come before the clip's frame 0. It is 0
    // unless the edit starts inside a group of pictures.
    virtual uint32_t GetStorageOffset() const = 0;

    // Whether record k of the ForDecoding table has the time k x duration, with one duration for all.
    virtual bool HasRegularFrameTimes() const = 0;

    // Whether the pictures are ordered as MPEG-2 orders them and every shown one is reached from an I picture
    // in at most kMaxDependencySteps. These two queries judge the whole media of a track with several edits.
    virtual bool HasPlannableDependencies() const = 0;

    // One record for each sample of the ForDecoding table; empty unless HasPlannableDependencies().
    virtual std::vector<FrameDependencyRecord> GetDependencyRecords() const = 0;

    // Sound

    // Whether the first description is PCM with a sample format other than 'unkn', channels and a rate.
    virtual bool IsSupportedAudioFormat() const = 0;

    // The PCM sample frames that the track plays, delay included; 0 when GetAudioRanges fails.
    virtual uint64_t GetAudioFrameCount() const = 0;

    // Presentation orders them by first frame, and each then starts where the one before it ends. The first
    // starts after frame 0 when the track is delayed: the frames before it are silence. Fails like
    // GetSamples, and with Unsupported unless IsSupportedAudioFormat().
    virtual Result<AudioRanges> GetAudioRanges(SampleOrder order = SampleOrder::Presentation) const = 0;

    // Captions

    // The shown samples of a 'c608' or 'c708' track that hold caption data, in order. It reads their box
    // headers from the movie file at the path, as far as the file goes. Fails like GetSamples, with
    // CannotOpen, and with Unsupported unless IsSelfContained().
    virtual Result<std::vector<CaptionSample>> GetCaptionSamples(const std::u16string& moviePath) const = 0;

    // Timecode

    // The sample in which a timecode track starts; empty when there is none.
    virtual std::optional<FileExtent> GetTimecodeSample() const = 0;

    // The number of the track's first frame, given that sample's bytes; empty when they are too few. It
    // counts frames (dropped numbers are a matter of display) and may be negative.
    virtual std::optional<int64_t> GetTimecodeStartFrame(ByteSpan sample) const = 0;

    // For a track whose description keeps its start frame, the number of its first frame as the track
    // itself gives it, with no sample to read. Empty for every other track, and when the track can't tell.
    virtual std::optional<int64_t> GetOwnTimecodeStartFrame() const = 0;
};

using TrackRef = std::shared_ptr<const IQTTrack>;

} // namespace QT

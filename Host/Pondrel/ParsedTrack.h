// A track's box together with what the movie adds to it. It answers the importer's questions.
#pragma once

#include "DecodingRun.h"
#include "MovieFile.h"
#include "PcmLayout.h"
#include "TrackBox.h"

#include <mutex>

namespace QT {

struct MovieContext {
    MovieBox box; // Keeps the bytes that the track's views are of.
    uint32_t timescale = 0;
    int64_t sharedLead = 0; // In the movie's timescale.
    bool isBeingRecorded = false;
};

class ParsedTrack final : public IQTTrack {
public:
    ParsedTrack(TrackBox box, uint32_t index, MovieContext movie);

    std::span<const DataReference> GetReferences() const { return mBox.references; }

    FourCC GetMediaType() const override { return mBox.mediaType; }
    bool IsEnabled() const override { return mBox.isEnabled; }
    VisualSize GetVisualSize() const override { return mBox.visualSize; }
    uint32_t GetTimescale() const override { return mBox.timescale; }
    int64_t GetDuration() const override { return mTimeline.Duration(); }

    size_t GetDescriptionCount() const override { return mBox.descriptions.size(); }
    const SampleDescription& GetDescription(size_t index = 0) const override;
    bool DoDescriptionsAgree() const override;
    Status GetSampleDescriptionData(size_t index, Ost::BinaryData& data) const override;
    Status GetSampleDescriptionExtension(size_t index, FourCC type, Ost::BinaryData& data) const override;

    bool IsSelfContained() const override { return IsWhollyIn(DataReference::Place::MovieFile); }
    bool IsInReferencedFile() const override { return IsWhollyIn(DataReference::Place::LocalFile); }
    uint32_t GetDataReferenceIndex() const override { return mIndex; }
    bool IsReadable() const override { return mBox.isReadable; }
    bool MayGrow() const override;

    Result<SampleTable> GetSamples(SampleOrder order, SampleScope scope) const override;
    bool HasDeltaFrames() const override { return mBox.tables.HasDeltaSamples(); }
    bool HasVariableDurations() const override { return mBox.tables.Times().hasVariableDurations; }

    uint32_t GetStorageOffset() const override { return FactsForPlanner().hiddenLeadingPictures; }
    bool HasRegularFrameTimes() const override { return FactsForPlanner().hasRegularTimes; }
    bool HasPlannableDependencies() const override { return !FactsForPlanner().dependencies.empty(); }
    std::vector<FrameDependencyRecord> GetDependencyRecords() const override
    {
        return FactsForPlanner().dependencies;
    }

    bool IsSupportedAudioFormat() const override;
    uint64_t GetAudioFrameCount() const override;
    Result<AudioRanges> GetAudioRanges(SampleOrder order) const override;

    Result<std::vector<CaptionSample>> GetCaptionSamples(const std::u16string& moviePath) const override;

    std::optional<FileExtent> GetTimecodeSample() const override;
    std::optional<int64_t> GetTimecodeStartFrame(ByteSpan sample) const override;
    std::optional<int64_t> GetOwnTimecodeStartFrame() const override { return mOwnStartFrame; }

    // What a track that keeps its start frame gives: it reads the start sample once, while the movie opens.
    void KeepOwnStartFrame(const MovieFile& file);

private:
    // What a planner of decodes is told of the track. It takes the whole sample table and the group headers
    // of the pictures, so it is worked out once, when it is first asked for.
    struct PlannerFacts {
        uint32_t hiddenLeadingPictures = 0;
        bool hasRegularTimes = false;
        std::vector<FrameDependencyRecord> dependencies;
    };

    const PlannerFacts& FactsForPlanner() const;
    bool IsWhollyIn(DataReference::Place place) const;
    std::optional<MediaSample> FindStartSample() const;

    // Empty when the track's tables are damaged.
    DecodingRun FindDecodingRun() const;

    // These throw a ParseFailure.
    const Timeline& HonouredTimeline() const;
    SampleAllowance Allowance() const;
    DecodingRun MakeDecodingRun(const Timeline& timeline) const;
    PcmLayout MakePcmLayout() const;
    uint64_t EndOfMedia() const;

    TrackBox mBox;
    uint32_t mIndex;
    MovieContext mMovie;
    Timeline mTimeline;
    std::optional<int64_t> mOwnStartFrame;
    mutable std::once_flag mHasPlannerFacts;
    mutable PlannerFacts mPlannerFacts;
};

} // namespace QT

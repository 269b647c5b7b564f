// A movie box, parsed.
#pragma once

#include "MovieFile.h"
#include "TrackBox.h"

#include <Pondrel/IQTMovie.h>

namespace QT {

// Holds the box for as long as the movie lives, because the lists and the spans handed out are
// views of its bytes.
class ParsedMovie final : public IQTMovie {
public:
    // Throws a ParseFailure. The file is read no further than while it is built.
    ParsedMovie(MovieBox box, const MovieFile& file);

    std::span<const TrackRef> GetTracks() const override { return mTracks; }
    bool IsReferenceMovie() const override;
    uint32_t GetTimescale() const override;
    int64_t GetDuration() const override;
    std::optional<ByteSpan> GetUserData(FourCC type) const override;
    const Metadata& GetMetadata() const override { return mMetadata; }
    std::optional<ByteSpan> FindUuidBox(const BoxUuid& identifier) const override;
    uint64_t GetBaseOffset() const override { return mBaseOffset; }

private:
    void AddTracks(std::vector<TrackBox> tracks, const MovieFile& file);
    void MeasureItemsFromBase();

    // The order of these three matters: the lists are initialised from the box, and the user data
    // from the children.
    MovieBox mBox;
    BoxList mChildren;
    BoxList mUserData;
    uint32_t mHeaderTimescale = 0;
    Metadata mMetadata;
    // Stays 0, with item offsets counted from the start of the file, unless the configuration is
    // strict.
    uint64_t mBaseOffset = 0;
    std::vector<TrackRef> mTracks;
};

} // namespace QT

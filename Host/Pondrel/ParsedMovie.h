// A movie box, parsed.
#pragma once

#include "MovieFile.h"
#include "TrackBox.h"

#include <Pondrel/IQTMovie.h>

namespace QT {

class ParsedMovie final : public IQTMovie {
public:
    // Throws a ParseFailure.
    explicit ParsedMovie(MovieBox box);

    std::span<const TrackRef> GetTracks() const override { return mTracks; }
    bool IsReferenceMovie() const override;
    uint32_t GetTimescale() const override;
    int64_t GetDuration() const override;
    std::optional<ByteSpan> GetUserData(FourCC type) const override;
    const Metadata& GetMetadata() const override { return mMetadata; }
    std::optional<ByteSpan> FindUuidBox(const BoxUuid& identifier) const override;

private:
    void AddTracks(std::vector<TrackBox> tracks);

    MovieBox mBox;
    BoxList mChildren;
    BoxList mUserData;
    uint32_t mHeaderTimescale = 0;
    Metadata mMetadata;
    std::vector<TrackRef> mTracks;
};

} // namespace QT

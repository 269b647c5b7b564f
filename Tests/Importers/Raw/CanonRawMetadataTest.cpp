/*
 * Checks that a metadata object goes on looking for its track after a failed load, and that one
 * successful load is enough for later ones. A wrapper around a really parsed movie forwards every
 * query except the track list, which a flag switches between the full list and one without
 * metadata tracks. One metadata object is loaded three times while the flag goes from off to on
 * and back.
 */
#include "CanonRawMetadata.h"
#include "ImporterTest.h"
#include "RawDoubles.h"

#include <Pondrel/IPondrel.h>
#include <zebcore/Strings.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace Testing;

// A parsed movie whose metadata track shows only once it is told to, as one would that gained it.
class MovieGainingMetadata : public QT::IQTMovie {
public:
    explicit MovieGainingMetadata(QT::MovieRef movie) : mMovie(std::move(movie))
    {
        // GetTracks hands out a span, which owns nothing, so the shortened list has to live as
        // long as the movie. It is filtered once here rather than in each call.
        std::ranges::copy_if(
            mMovie->GetTracks(), std::back_inserter(mWithout),
            [](const QT::TrackRef& track) { return track->GetMediaType() != QT::kMetadataMedia; });
    }

    std::span<const QT::TrackRef> GetTracks() const override
    {
        return showsMetadata ? mMovie->GetTracks() : std::span<const QT::TrackRef>(mWithout);
    }
    bool IsReferenceMovie() const override { return mMovie->IsReferenceMovie(); }
    uint32_t GetTimescale() const override { return mMovie->GetTimescale(); }
    int64_t GetDuration() const override { return mMovie->GetDuration(); }
    std::optional<QT::ByteSpan> GetUserData(FourCC type) const override { return mMovie->GetUserData(type); }
    const QT::Metadata& GetMetadata() const override { return mMovie->GetMetadata(); }
    std::optional<QT::ByteSpan> FindUuidBox(const QT::BoxUuid& identifier) const override
    {
        return mMovie->FindUuidBox(identifier);
    }
    uint64_t GetBaseOffset() const override { return mMovie->GetBaseOffset(); }

    bool showsMetadata = false;

private:
    QT::MovieRef mMovie;
    std::vector<QT::TrackRef> mWithout;
};

class CanonRawMetadataTest : public ImporterTest {};

TEST_F(CanonRawMetadataTest, IsLookedForAgainUntilItsTrackIsFound)
{
    const std::u16string path =
        zebcore::string::UTF8to16(WriteMovie(mScratch / "clip.crm", MakeCanonRawMovie()).string());
    auto parsed = QT::MakeParser()->OpenMovie(path);
    ASSERT_TRUE(parsed);
    MovieGainingMetadata movie(parsed.value);
    const Tarquil::ClipFiles files{.moviePath = path};

    Tarquil::CanonRawMetadata metadata(1);
    EXPECT_FALSE(metadata.Load(movie, files, QT::SampleScope::ForDecoding));
    movie.showsMetadata = true;
    EXPECT_TRUE(metadata.Load(movie, files, QT::SampleScope::ForDecoding));
    movie.showsMetadata = false;
    // The track is hidden again, yet the load must succeed, so what was found before has to be
    // enough.
    EXPECT_TRUE(metadata.Load(movie, files, QT::SampleScope::ForDecoding));
}

} // namespace

/*
 * Asks the importer, through the host's selector, for the look kept in a movie's metadata and
 * compares the answer with the bytes in the file. Each test writes a movie with OpenWith and
 * queries it with Ask, which puts the clip's object into the record. A query without a buffer
 * gives only the size, and one with a buffer fills in the path, offset, size and checksum by which
 * the look can be read back.
 */
#include "EmbeddedLook.h"
#include "HostConfiguration.h"
#include "HostSuites.h"
#include "ImporterTest.h"
#include "MovieBuilder.h"

#include <boost/crc.hpp>

using namespace Testing;

namespace {

const MetadataSpec kLook{"com.arri.camera.look.lut3d_with_cdl", TextBytes("a table and a decision list"),
                         MetadataSpec::kBinary};

MetadataSpec BurnedIn(std::string_view answer, uint32_t type = MetadataSpec::kUtf8)
{
    return {"com.arri.camera.LookFileBurnedIn", TextBytes(answer), type};
}

class EmbeddedLook : public ImporterTest {
protected:
    // The pictures are in another file, which the look must not be looked for in.
    Client::Clip OpenWith(std::vector<MetadataSpec> metadata)
    {
        TrackSpec video = MakeVideoTrack({}, std::vector(2, Zeros(256)));
        video.mediaFile = mScratch / "pictures";
        video.dataReference = UrlReference("pictures");
        return Open(WriteMovie(mScratch / "look.mov", {.tracks = {video}, .metadata = std::move(metadata)}));
    }

    HostResult Ask(const Client::Clip& clip, EmbeddedLookRec& record, uint32_t stream = kVideoStream)
    {
        record.importer = clip.Object();
        return Module().CallWithIndex(Selector::GetEmbeddedLookEffect, stream, &record);
    }
};

} // namespace

TEST_F(EmbeddedLook, TheRecordLeadsToTheLooksBytes)
{
    const Client::Clip clip = OpenWith({BurnedIn("No"), kLook});
    // Cleared here so that the magic and version checked below can only have come from the
    // importer.
    Tarquil::EmbeddedLookRecord look{.magic = {}, .version = 0};
    EmbeddedLookRec record;
    // The movie has one track, so there is no stream 1 to ask about.
    EXPECT_EQ(Ask(clip, record, 1), HostResult::NoSuchStream);
    ASSERT_EQ(Ask(clip, record), HostResult::Ok);
    ASSERT_EQ(record.bufferSize, sizeof look);

    record.buffer = &look;
    ASSERT_EQ(Ask(clip, record), HostResult::Ok);
    EXPECT_EQ(Host::TakeString(record.matchName), u"QZ.ORVX Tessel");
    EXPECT_EQ(std::string_view(look.magic.data(), look.magic.size()), "QZLT");
    EXPECT_EQ(look.version, 2);

    const std::string stored = ReadText(look.path.data()).substr(look.fileOffset, look.size);
    EXPECT_EQ(TextBytes(stored), kLook.value);
    boost::crc_32_type usual;
    usual.process_bytes(stored.data(), stored.size());
    // The usual CRC-32 ends by inverting its register. The record holds the value before that
    // step, so the inversion is undone here.
    EXPECT_EQ(look.checksum, static_cast<uint32_t>(~usual.checksum()));
}

// A parser may count the items' offsets from a base of the movie's; the record holds where the look is in the
// file.
TEST_F(EmbeddedLook, TheOffsetIsInTheFileWhateverTheParserCountsFrom)
{
    Host::GetConfiguration().profile = Host::Profile::Strict;
    Tarquil::EmbeddedLookRecord look{};
    EmbeddedLookRec record;
    // With the buffer set beforehand, a single call fills the record.
    record.buffer = &look;
    ASSERT_EQ(Ask(OpenWith({BurnedIn("No"), kLook}), record), HostResult::Ok);
    Host::TakeString(record.matchName);
    const std::string stored = ReadText(look.path.data()).substr(look.fileOffset, look.size);
    EXPECT_EQ(TextBytes(stored), kLook.value);
}

TEST_F(EmbeddedLook, OnlyALookThatIsNotBurnedInIsOffered)
{
    // Ok alone doesn't mean an offer: a movie without the look, or without the burned-in answer,
    // also gives Ok, but with a size of 0. The answer is compared without regard to case, so "yES"
    // counts as yes, while "Yes " with its trailing space doesn't and the look is offered.
    const struct {
        std::vector<MetadataSpec> metadata;
        HostResult result;
        bool isOffered;
    } cases[] = {
        {{BurnedIn("yES"), kLook}, HostResult::NotHandled, false},
        {{BurnedIn("Yes "), kLook}, HostResult::Ok, true},
        {{kLook}, HostResult::Ok, false},
        {{BurnedIn("Yes")}, HostResult::Ok, false},
        {{BurnedIn("No"), {kLook.key, kLook.value}}, HostResult::NotHandled, false},
        {{BurnedIn("No", MetadataSpec::kBinary), kLook}, HostResult::OtherError, false},
    };
    for (const auto& [metadata, result, isOffered] : cases) {
        // A new record each time, so that a size from an earlier case can't pass for an offer.
        EmbeddedLookRec record;
        EXPECT_EQ(Ask(OpenWith(metadata), record), result);
        EXPECT_EQ(record.bufferSize != 0, isOffered);
    }
}

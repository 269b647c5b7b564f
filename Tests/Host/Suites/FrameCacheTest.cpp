/*
 * Tests the host's frame cache in two ways: directly, with a budget that usually holds three equal
 * frames, and through the cache suite's functions. The direct tests check which frames are left
 * after evictions, claims, reservations and the smaller shares given to named and raw buffers. The
 * suite tests work on the cache shared by the whole process and tell entries apart by format,
 * settings, colour space and kind. They compare pointers, so a match means the very same frame,
 * and they clear the cache and the configuration after each test.
 */
#include "Clip.h"
#include "HostFrameCache.h"
#include "HostFrames.h"
#include "HostSuites.h"

#include "HostConfiguration.h"

#include <gmock/gmock.h>

#include <thread>

namespace {

using Host::CacheKey;
using zebcore::utility::Guid;

constexpr FrameFormat kFull{64, 32, Pixels::kUYVY8_709};
constexpr FrameFormat kHalf{32, 16, Pixels::kUYVY8_709};

CacheKey Place(int index)
{
    return CacheKey::OfFrame(1, kVideoStream, index);
}

class BudgetOfThreeFrames : public testing::Test {
protected:
    BudgetOfThreeFrames() { mCache.SetBudget(3 * mFrameBytes); }

    void Add(std::initializer_list<int> indexes)
    {
        for (const int index : indexes)
            mCache.Add(Place(index), Host::CreatePictureFrame({kFull}));
    }

    // Gives the indexes found among 0 to 9, so "023" means three frames. Each look-up also counts
    // as a use, in rising order, so afterwards the lowest index is the first to be pushed out. The
    // live frame count shows that evicted frames are really freed, which works only while the test
    // keeps no frame of its own.
    std::string Contents()
    {
        std::string found;
        for (int index = 0; index < 10; ++index)
            if (mCache.Find(Place(index))) found += std::to_string(index);
        EXPECT_EQ(Host::LiveFrameCount(), std::ssize(found));
        return found;
    }

    const size_t mFrameBytes = Host::FootprintOf(*Host::CreatePictureFrame({kFull}));
    Host::FrameCache mCache;
};

TEST_F(BudgetOfThreeFrames, NamedBuffersPushOutEachOtherAndNoFrame)
{
    Add({0});
    for (const char* name : {"a", "b", "c"})
        mCache.Add(CacheKey::OfName(name), Host::CreatePictureFrame({kFull}));
    EXPECT_TRUE(mCache.Find(Place(0)));
    // Frame 0, "b" and "c" would fit the budget of three together, so named buffers are held to a
    // smaller share, in which only the newest stays.
    EXPECT_FALSE(mCache.Find(CacheKey::OfName("b")));
    EXPECT_TRUE(mCache.Find(CacheKey::OfName("c")));
}

TEST_F(BudgetOfThreeFrames, TheLeastRecentlyUsedLeavesFirst)
{
    // The second 2 replaces the first instead of taking a fourth place. Looking up 0 leaves 1 as
    // the oldest, so adding 3 pushes out 1.
    Add({0, 1, 2, 2});
    mCache.Find(Place(0));
    Add({3});
    EXPECT_EQ(Contents(), "023");

    mCache.Reserve(7, mFrameBytes);
    EXPECT_EQ(Contents(), "23");
    mCache.Reserve(7, 0);
    Add({4});
    EXPECT_EQ(Contents(), "234");

    // Even with no budget the most recently used frame stays, until Flush removes it.
    mCache.SetBudget(0);
    EXPECT_EQ(Contents(), "4");
    mCache.Flush();
    EXPECT_EQ(Contents(), "");
    EXPECT_EQ(mCache.UsedBytes(), 0U);
}

TEST_F(BudgetOfThreeFrames, AClaimedFrameStaysUntilItsLastClaimDiscardsIt)
{
    Host::FrameCache::Claim claim(mCache, Place(0));
    Add({0, 1, 2, 3, 4});
    // This second claim on the same place removes nothing while the first is held. The claimed
    // frame still uses up budget, so only 3 and 4 stay beside it.
    Host::FrameCache::Claim(mCache, Place(0)).Discard();
    EXPECT_EQ(Contents(), "034");
    claim.Discard();
    EXPECT_EQ(Contents(), "34");
}

TEST_F(BudgetOfThreeFrames, RawBuffersKeepToTheirShareAndPushNoFrameOut)
{
    // The raw buffers' share is the budget divided by kBudgetParts, here two frames. With frame 0
    // that makes three, and of the 100 keys only 98 and 99 stay.
    mCache.SetBudget(2 * Host::FrameCache::kBudgetParts * mFrameBytes);
    Add({0});
    for (uint32_t key = 0; key < 100; ++key)
        mCache.Add(CacheKey::OfRaw(1, key), Host::CreatePictureFrame({kFull}));

    EXPECT_EQ(mCache.UsedBytes(), 3 * mFrameBytes);
    EXPECT_NE(mCache.Find(Place(0)), nullptr);
    EXPECT_NE(mCache.Find(CacheKey::OfRaw(1, 98)), nullptr);
}

TEST_F(BudgetOfThreeFrames, ThreadsShareItWithoutLosingCount)
{
    const auto work = [this](int index) {
        for (int step = 0; step < 500; ++step) {
            Host::FrameCache::Claim claim(mCache, Place(index));
            Add({index, 5 + step % 5});
            // The claim keeps this frame in place however much the other threads add.
            ASSERT_NE(mCache.Find(Place(index)), nullptr);
            if (step % 2) claim.Discard();
        }
    };
    {
        // The threads are joined at the end of this block, before the totals are read.
        const std::jthread threads[] = {std::jthread(work, 0), std::jthread(work, 1), std::jthread(work, 2)};
    }
    EXPECT_EQ(mCache.UsedBytes(), Contents().size() * mFrameBytes);
    EXPECT_LE(mCache.UsedBytes(), mCache.Budget());
}

// What a keyed add or look-up passes beyond the frame's place.
struct Keyed {
    uint32_t kind = Host::CacheKinds::kAny;
    std::string settings;
    Guid colorSpace{};
};

class CacheSuite : public testing::Test {
protected:
    ~CacheSuite() override
    {
        Host::GetFrameCache().Flush();
        Host::GetConfiguration() = {};
    }

    // Without a key, through the plain add.
    Pln::PlenarPtr Add(int index, const FrameFormat& format, const std::optional<Keyed>& keyed = {})
    {
        const Qpix frame = Pln::NewQpixFromPlenar(Host::CreatePictureFrame({format}));
        const Status status =
            keyed ? mSuite.addFrameWithKey(1, kVideoStream, frame, index, keyed->kind, keyed->settings.data(),
                                           keyed->settings.size(), &keyed->colorSpace)
                  : mSuite.addFrame(1, kVideoStream, frame, index, 0, 0);
        EXPECT_EQ(status, Status::Ok);
        return Client::AdoptFrame(frame);
    }

    Pln::PlenarPtr Find(int index, std::vector<FrameFormat> formats, const std::optional<Keyed>& keyed = {})
    {
        Qpix frame = nullptr;
        const auto count = static_cast<uint32_t>(formats.size());
        const Status status =
            keyed
                ? mSuite.findFrameWithKey(1, kVideoStream, index, count, formats.data(), &frame, keyed->kind,
                                          keyed->settings.data(), keyed->settings.size(), &keyed->colorSpace)
                : mSuite.findFrame(1, kVideoStream, index, count, formats.data(), &frame, 0, 0);
        EXPECT_EQ(status, frame ? Status::Ok : Status::NotFound);
        return Client::AdoptFrame(frame);
    }

    const QpixCacheSuite& mSuite = Host::GetSuite<QpixCacheSuite>();
};

TEST_F(CacheSuite, FindsTheFirstOfTheFormatsThatIsThere)
{
    const auto full = Add(0, kFull);
    const auto half = Add(0, kHalf);
    const auto other = Add(0, {64, 32, Pixels::kBGRA8});
    // Formats are tried in the order given: the first isn't there, so half wins over full. A size
    // of 0 by 0 matches any size but still needs the right pixel format.
    EXPECT_EQ(Find(0, {{16, 8, kFull.pixelFormat}, kHalf, kFull}), half);
    EXPECT_EQ(Find(0, {kFull}, Keyed{}), full);
    EXPECT_EQ(Find(0, {{0, 0, Pixels::kBGRA8}}), other);
    EXPECT_EQ(Find(0, {{0, 0, Pixels::kV210_709}}), nullptr);
    EXPECT_EQ(Find(1, {kFull}), nullptr);
}

TEST_F(CacheSuite, KeepsSettingsAndColourSpacesApart)
{
    const Keyed unset;
    const Keyed rec709{.colorSpace = Ost::ColorSpaces::OR709VmxSDKColorSpaceID()};
    const Keyed wide{.colorSpace = Guid({9})};
    const Keyed warm{.settings = "warm"};
    const Keyed cold{.settings = "cold"};

    // A plainly added frame is found even when wide is asked for, but not with settings. One added
    // with a key and no colour space is found for Rec. 709 and refused for wide.
    const auto plain = Add(0, kFull);
    EXPECT_EQ(Find(0, {kFull}, wide), plain);
    EXPECT_EQ(Find(0, {kFull}, warm), nullptr);

    const auto keyed = Add(1, kFull, unset);
    const auto developed = Add(1, kFull, warm);
    EXPECT_EQ(Find(1, {kFull}), keyed);
    EXPECT_EQ(Find(1, {kFull}, rec709), keyed);
    EXPECT_EQ(Find(1, {kFull}, wide), nullptr);
    EXPECT_EQ(Find(1, {kFull}, warm), developed);
    EXPECT_EQ(Find(1, {kFull}, cold), nullptr);
}

// The host's own look-ups ask for pictures, or for the bytes of a sample; the importer's ask for any kind.
TEST_F(CacheSuite, TheStrictHostFindsAFrameOnlyAsTheKindItWasFiledUnder)
{
    using namespace Host::CacheKinds;
    const auto kindsFound = [&](int index) {
        std::vector<uint32_t> kinds;
        for (const uint32_t kind : {kAny, kPictures, kCompressed})
            if (Find(index, {kFull}, Keyed{.kind = kind})) kinds.push_back(kind);
        return kinds;
    };
    Add(0, kFull);
    Add(1, kFull, Keyed{.kind = kAny});
    Add(2, kFull, Keyed{.kind = kCompressed});
    // The frames were filed before either profile is set, so the look-up is what tells kinds
    // apart: the friendly host ignores them, while the strict one finds a compressed frame only as
    // kCompressed or kAny.
    Host::GetConfiguration().profile = Host::Profile::Friendly;
    EXPECT_THAT(kindsFound(2), testing::ElementsAre(kAny, kPictures, kCompressed));

    Host::GetConfiguration().profile = Host::Profile::Strict;
    EXPECT_THAT(kindsFound(0), testing::ElementsAre(kAny, kPictures));
    EXPECT_THAT(kindsFound(1), testing::ElementsAre(kAny, kPictures));
    EXPECT_THAT(kindsFound(2), testing::ElementsAre(kAny, kCompressed));
    EXPECT_TRUE(Find(2, {kFull}));

    EXPECT_EQ(Host::CacheKindFor("@pch"_pixels), kCompressed);
    EXPECT_EQ(Host::CacheKindFor("@y46"_pixels), kPictures);
    EXPECT_EQ(Host::CacheKindFor(Pixels::kBGRA8), kPictures);
}

TEST_F(CacheSuite, KeepsPoolsRawBuffersAndNamesApart)
{
    const auto frame = Add(0, kFull);
    Qpix found = nullptr;
    EXPECT_EQ(mSuite.findRaw(1, 0, &found), Status::NotFound);
    EXPECT_EQ(mSuite.findFrame(2, kVideoStream, 0, 1, &kFull, &found, 0, 0), Status::NotFound);

    const Qpix buffer = Pln::NewQpixWithRawFrame(100, 1);
    mSuite.addRaw(1, buffer, 0);
    mSuite.addNamed("window", buffer);
    // The buffer is adopted only after both adds, and both look-ups must return this one frame.
    const auto bytes = Client::AdoptFrame(buffer);
    mSuite.findRaw(1, 0, &found);
    EXPECT_EQ(Client::AdoptFrame(found), bytes);
    mSuite.findNamed("window", &found);
    EXPECT_EQ(Client::AdoptFrame(found), bytes);
    EXPECT_EQ(mSuite.findNamed("door", &found), Status::NotFound);
    EXPECT_EQ(Find(0, {kFull}), frame);
}

} // namespace

/*
 * Exercises the suites and memory calls that the test host hands to a plug-in, going through the
 * same function tables a plug-in would use. Tests set up faults, refusals or a host profile
 * through Host functions, call a suite, and then check both the returned status and what was
 * written through the output pointers. Much of this host state outlives a single call, so tests
 * that change the refusals, the profile or the cache folder put them back. File reads report their
 * result to a completion, which may run on another thread or inside the queuing call itself.
 */
#include "Activity.h"
#include "Files.h"
#include "HostConfiguration.h"
#include "HostSuites.h"
#include "ReadHooks.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace Testing;
using Host::GetSuite;

TEST(BasicSuite, HandsOutSuitesByNameAndVersionUnlessRefused)
{
    const BasicSuite& basic = *Host::GetHostParams()->GetBasicSuite();
    const void* suite = nullptr;
    // The version has to match exactly: one above the known version is as unknown as a wrong name.
    EXPECT_EQ(basic.acquire(ErrorSuite::kName, ErrorSuite::kVersion + 1, &suite), Status::NotFound);
    EXPECT_EQ(basic.acquire(ErrorSuite::kName, ErrorSuite::kVersion, &suite), Status::Ok);
    EXPECT_EQ(suite, &GetSuite<ErrorSuite>());

    // A refused suite answers like one that doesn't exist, and it also clears the pointer that the
    // successful call above left in suite.
    Host::RefuseSuite(ErrorSuite::kName);
    EXPECT_EQ(basic.acquire(ErrorSuite::kName, ErrorSuite::kVersion, &suite), Status::NotFound);
    EXPECT_EQ(suite, nullptr);
    Host::OfferAllSuites();
}

TEST(HostMemory, AHandleKeepsItsBytesWhetherOrNotItCanGrow)
{
    const HostMemory& memory = Host::GetHostParams()->Memory();
    const HostHandle handle = memory.newSizedHandle(4);
    // Four bytes are "abc" and its NUL, so they fill the handle exactly and can be compared as a C
    // string after it has grown.
    std::copy_n("abc", 4, *handle);

    // The fault is spent on the first resize. The huge size fails too, the handle still reports 4
    // bytes, and the same request for 100'000 then succeeds.
    Host::BlockAllocationFault().FailNth(1);
    EXPECT_EQ(memory.setHandleSize(handle, 100'000), Status::Failed);
    EXPECT_EQ(memory.setHandleSize(handle, UINT32_MAX), Status::Failed);
    EXPECT_EQ(memory.getHandleSize(handle), 4);
    EXPECT_EQ(memory.setHandleSize(handle, 100'000), Status::Ok);
    EXPECT_EQ(memory.getHandleSize(handle), 100'000);
    EXPECT_STREQ(*handle, "abc");

    // The count is absolute, so it also shows that growing the handle left no second block behind.
    EXPECT_EQ(Host::LiveBlockCount(), 1);
    memory.disposeHandle(handle);
    EXPECT_EQ(Host::LiveBlockCount(), 0);
}

TEST(StringSuite, CopiesATextOutOnlyWhereItFitsWithItsNul)
{
    const auto& suite = GetSuite<StringSuite>();
    HostString string;
    ASSERT_EQ(suite.fromUTF8("né一", &string), Status::Ok);

    uint32_t length = 0;
    std::u16string buffer = u"....";
    // With no buffer the call only reports the length: n, é and 一 are three UTF-16 units, not the
    // six bytes of the UTF-8 text, and the NUL isn't counted.
    EXPECT_EQ(suite.toUTF16(&string, nullptr, &length), Status::Ok);
    EXPECT_EQ(length, 3U);
    // A capacity of 3 would hold the text but not its NUL, so it is refused; raising it to 4 is
    // just enough.
    EXPECT_EQ(suite.toUTF16(&string, buffer.data(), &length), Status::Failed);
    EXPECT_EQ(suite.toUTF16(&string, buffer.data(), &++length), Status::Ok);
    // The explicit length 4 takes the NUL into the comparison, which proves that the last dot was
    // overwritten.
    EXPECT_EQ(buffer, std::u16string(u"né一", 4));

    EXPECT_EQ(Host::LiveStringCount(), 1);
    suite.dispose(&string);
    EXPECT_EQ(Host::LiveStringCount(), 0);
}

TEST(LegacySuite, GivesTicksPerFrameForPossibleRates)
{
    // The result is 254'016'000'000 * duration / timescale, so 30000/1001 gives 8'467'200 * 1001 =
    // 8'475'667'200. In the second row the plain product would overflow 64 bits although the
    // quotient fits; in the last row the quotient itself doesn't fit. An expected 0 stands for a
    // call that fails.
    const std::tuple<uint32_t, uint32_t, int64_t> rates[] = {{30000, 1001, 8'475'667'200},
                                                             {UINT32_MAX, UINT32_MAX, 254'016'000'000},
                                                             {0, 1, 0},
                                                             {25, 0, 0},
                                                             {1, UINT32_MAX, 0}};
    for (const auto& [timescale, duration, expected] : rates) {
        // Starting at -1 shows that a failing call really writes 0 rather than leaving the output
        // alone.
        int64_t ticks = -1;
        EXPECT_EQ(Failed(GetSuite<LegacySuite>().getTicksPerFrame(timescale, duration, &ticks)),
                  expected == 0);
        EXPECT_EQ(ticks, expected);
    }
}

TEST(FileReaderSuite, TellsShortAndFailedReadsApartAndRefusesAClosedHandle)
{
    const ScratchFolder scratch;
    WriteText(scratch / "file", "0123456789");
    const auto& suite = GetSuite<AsyncFileReaderSuite>();
    HostString path;
    GetSuite<StringSuite>().fromUTF8((scratch / "file").c_str(), &path);
    AsyncFileHandle file{};
    ASSERT_EQ(suite.open(&path, 0, &file), Status::Ok);
    Host::TakeString(path);

    using Outcome = std::tuple<Status, uint32_t, uint32_t>;
    Outcome outcome;
    std::string bytes = "....";
    const auto read = [&] {
        const auto note = [](void* context, Status status, uint32_t got, uint32_t wanted) {
            *static_cast<Outcome*>(context) = {status, got, wanted};
        };
        // Asks for 4 bytes at offset 8 of a ten-byte file, so only "89" can be delivered.
        const Status status = suite.queueRead(file, 8, 4, bytes.data(), note, &outcome);
        // The completion writes to locals of this test, so they may be looked at only once the
        // host is idle.
        Host::WaitUntilIdle();
        return status;
    };

    // A failing read is still queued with Ok; the failure reaches the completion as 0 of 4 bytes.
    // The short read after it counts as a success with 2 of 4 and leaves the rest of the buffer as
    // it was.
    Host::ReadFault().FailNth(1);
    EXPECT_EQ(read(), Status::Ok);
    EXPECT_EQ(outcome, Outcome(Status::Failed, 0, 4));
    EXPECT_EQ(read(), Status::Ok);
    EXPECT_EQ(outcome, Outcome(Status::Ok, 2, 4));
    EXPECT_EQ(bytes, "89..");
    EXPECT_EQ(suite.close(file), Status::Ok);
    // After the close it is the queuing call itself that fails.
    EXPECT_EQ(read(), Status::Failed);
}

// A chain of one-byte reads, each queued by the completion of the one before, the last of which closes the
// file.
struct ReadChain {
    // Equals the length of the test file, so the chain reads each of its digits once.
    static constexpr size_t kLength = 10;

    void ReadNext()
    {
        const auto onRead = [](void* context, Status, uint32_t, uint32_t) {
            auto& chain = *static_cast<ReadChain*>(context);
            // The size counts the reads queued so far. At 10 the last one has just completed, and
            // the file is closed from within that completion.
            if (chain.bytes.size() < kLength)
                chain.ReadNext();
            else
                chain.closed.set_value(chain.suite.close(chain.file));
        };
        // The byte is added before the read is queued, because the completion may run inside
        // queueRead and go on to the next one. The new size less one is the file offset, so the
        // first read is at 0.
        bytes.push_back('.');
        suite.queueRead(file, bytes.size() - 1, 1, &bytes.back(), onRead, this);
    }

    const AsyncFileReaderSuite& suite = GetSuite<AsyncFileReaderSuite>();
    AsyncFileHandle file{};
    std::string bytes;
    // Carries the status of the close from whichever thread completes the last read to the waiting
    // test.
    std::promise<Status> closed;
};

// The strict host completes some reads before it answers them, so there the chain calls the suite from inside
// its own call.
TEST(FileReaderSuite, TakesReadsAndClosesFromACompletion)
{
    const ScratchFolder scratch;
    WriteText(scratch / "file", "0123456789");
    // The destructor resets the whole configuration, even when an ASSERT leaves the test early.
    const struct StrictHost {
        StrictHost() { Host::GetConfiguration().profile = Host::Profile::Strict; }
        ~StrictHost() { Host::GetConfiguration() = {}; }
    } strict;

    // Shared with the thread, which a failure would leave waiting for ever.
    const auto chain = std::make_shared<ReadChain>();
    // Reserving all the room first keeps push_back from moving bytes whose addresses were given to
    // the suite.
    chain->bytes.reserve(ReadChain::kLength);
    HostString path;
    GetSuite<StringSuite>().fromUTF8((scratch / "file").c_str(), &path);
    ASSERT_EQ(chain->suite.open(&path, 0, &chain->file), Status::Ok);
    Host::TakeString(path);

    std::future<Status> closed = chain->closed.get_future();
    // Detached, since joining a stuck chain would hang the test; the timed wait turns that into a
    // failure after 30 seconds.
    std::thread([chain] { chain->ReadNext(); }).detach();
    ASSERT_EQ(closed.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(closed.get(), Status::Ok);
    EXPECT_EQ(chain->bytes, "0123456789");
}

// Gives each test a movie, a cache folder set in the host, and the state and key that identify the
// movie's content. Register and Find pass that state and key on, so they speak of the content as
// it was at the last Identify.
class MediaCache : public testing::Test {
protected:
    MediaCache()
    {
        WriteText(mMovie, "first take");
        Host::SetMediaCacheFolder(mScratch / "cache");
        Identify();
    }
    // Runs before mScratch is destroyed, so the host lets go of the folder before it disappears.
    ~MediaCache() override { Host::SetMediaCacheFolder({}); }

    // Has to be called again after the movie is rewritten, or lookups go on using the old
    // content's key. It returns void because ASSERT_EQ needs that.
    void Identify()
    {
        ASSERT_EQ(mSuite.identifyContent(mMovie.u16string().c_str(), 0, &mState, &mKey), Status::Ok);
    }

    Status Register(const fs::path& file, const char16_t* type)
    {
        return mSuite.registerFile(&mState, &mKey, file.u16string().c_str(), type,
                                   mMovie.u16string().c_str());
    }

    // Takes either of the suite's two find functions, which are called alike, and turns a failure
    // into an empty path.
    fs::path Find(auto function, const char16_t* type, uint32_t capacity = 1000)
    {
        // One unit more than the stated capacity, all zero, so that a path filling the capacity
        // still ends in a NUL.
        std::vector<char16_t> path(capacity + 1);
        return function(capacity, path.data(), &mState, &mKey, type) == Status::Ok ? path.data() : u"";
    }

    const MediaAcceleratorSuite& mSuite = GetSuite<MediaAcceleratorSuite>();
    ScratchFolder mScratch;
    // Built from mScratch, so it must be declared after it.
    const fs::path mMovie = mScratch / "clip.mov";
    ContentState mState;
    GuidText mKey{};
};

TEST_F(MediaCache, FindsARegisteredFileUntilTheContentChanges)
{
    const fs::path index = mScratch / "cache/índex";
    ASSERT_EQ(Register(index, u"../audio"), Status::Ok);
    EXPECT_EQ(Find(mSuite.findFile, u"../audio"), index);
    // Registering doesn't need the file to exist, but findExistingFile reports it only once it has
    // been written.
    EXPECT_EQ(Find(mSuite.findExistingFile, u"../audio"), "");
    WriteText(index, "index");
    // Identifying unchanged content again must lead to the same registration.
    Identify();
    EXPECT_EQ(Find(mSuite.findExistingFile, u"../audio"), index);
    EXPECT_EQ(Find(mSuite.findFile, u"../audio", 5), "");
    EXPECT_EQ(Find(mSuite.findFile, u"video"), "");

    // Both texts are ten bytes long and the old write time is put back, so neither size nor time
    // gives the change away.
    const auto time = last_write_time(mMovie);
    WriteText(mMovie, "other take");
    last_write_time(mMovie, time);
    Identify();
    EXPECT_EQ(Find(mSuite.findFile, u"../audio"), "");
}

TEST_F(MediaCache, RegistrationsLiveInTheFolder)
{
    ASSERT_EQ(Register("/index", u"audio"), Status::Ok);
    // The registration was made under "cache", so another folder doesn't know it until the rename
    // brings the stored data there.
    Host::SetMediaCacheFolder(mScratch / "moved");
    EXPECT_EQ(Find(mSuite.findFile, u"audio"), "");
    fs::rename(mScratch / "cache", mScratch / "moved");
    EXPECT_EQ(Find(mSuite.findFile, u"audio"), "/index");
}

TEST_F(MediaCache, ContentIsIdentifiedEvenWithoutAFolder)
{
    // The movie is a plain file, so no folder can be made beneath it. Registering fails, while
    // Identify still succeeds and yields a key that parses as a GUID.
    Host::SetMediaCacheFolder(mMovie / "cache");
    std::array<char16_t, 1001> folder{};
    EXPECT_EQ(mSuite.getCacheFolder(u"", 1000, folder.data()), Status::Failed);
    EXPECT_EQ(Register("/index", u"audio"), Status::Failed);
    Identify();
    EXPECT_TRUE(zebcore::utility::Guid::Parse(mKey.data()));
}

} // namespace

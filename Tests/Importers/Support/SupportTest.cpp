/*
 * Checks the small helpers that the importers share, from settings, tracing and text to frames,
 * the frame cache and usage reports. Most tests feed a helper a few chosen values and compare its
 * answers, or record what the simulated host was told. The tests that set the basic suite end with
 * ReleaseAllSuites, and those that fill the frame cache flush it, because this state outlives a
 * test. WhenAvailable keeps its first answer for the life of the process, so its tests run in
 * processes of their own.
 */
#include "ByteFields.h"
#include "CapturedDiagnostics.h"
#include "Diagnostics.h"
#include "FaultGuard.h"
#include "FrameCache.h"
#include "HostConfiguration.h"
#include "HostFrameCache.h"
#include "HostFrames.h"
#include "HostReports.h"
#include "HostSuites.h"
#include "IdentifierHash.h"
#include "Recorder.h"
#include "SectorRange.h"
#include "SuiteCache.h"
#include "Text.h"
#include "UsageReports.h"
#include "WhenAvailable.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace Importer {
namespace {

using testing::ElementsAre;

void Store(std::string_view text)
{
    zebcore::debug::DebugDatabase::Instance().SetEntry("Test.Setting", text);
}

TEST(FrameSuites, TheFrameLibrarysSuiteIsTheHostsOwn)
{
    Importer::SetBasicSuite(Host::GetHostParams()->GetBasicSuite());
    // The addresses are compared, so a copy of the suite with the same functions wouldn't pass.
    EXPECT_EQ(Importer::GetQpixSuite(), &Host::GetSuite<QpixSuite>());
    Importer::ReleaseAllSuites();
}

TEST(DebugSettings, OnlyAMissingEntryGivesTheDefault)
{
    EXPECT_TRUE(GetDebugDatabaseBool("Test.Missing", true));
    EXPECT_EQ(GetDebugDatabaseInt("Test.Missing", -3), -3);

    // Built once, before the entry exists, so the loop shows that the cached value follows each
    // later change of the entry.
    CachedBoolSetting cached("Test.Setting", true);
    for (const std::string_view text : {"True", "true", "1", "true ", ""}) {
        Store(text);
        // The default is true, so a false answer proves that an entry with other text counts as
        // false and doesn't fall back. The match is exact: capitals, "1" and a trailing space all
        // fail it.
        EXPECT_EQ(GetDebugDatabaseBool("Test.Setting", true), text == "true") << text;
        EXPECT_EQ(cached.Get(), text == "true") << text;
    }

    // Leading digits count and what follows them is dropped, so "12abc" gives 12. A plus sign, a
    // leading space, a lone minus and a number one past INT32_MAX give 0, not the default of 9.
    const std::pair<const char*, int32_t> numbers[] = {{"-7", -7},
                                                       {"12abc", 12},
                                                       {"2147483647", INT32_MAX},
                                                       {"-2147483648", INT32_MIN},
                                                       {"2147483648", 0},
                                                       {"+5", 0},
                                                       {" 5", 0},
                                                       {"-", 0},
                                                       {"", 0}};
    for (const auto& [text, value] : numbers) {
        Store(text);
        EXPECT_EQ(GetDebugDatabaseInt("Test.Setting", 9), value) << text;
    }
}

TEST(Tracing, FollowsTheLevelAndBuildsNoTextWhileOff)
{
    const Testing::CapturedDiagnostics captured;
    int evaluations = 0;
    for (const int level : {4, 5, 0}) {
        Host::SetTraceLevel("Test", level);
        // The message has level 5, so of the levels 4, 5 and 0 only the second lets it out. The
        // increment among the arguments shows whether they were evaluated while tracing was off.
        IMPORTER_TRACE("Test", 5, "a\x01\xA9z"_fourcc, u" é ", ++evaluations);
    }
    // Bytes of the code that aren't printable ASCII are replaced: 0x01 comes out as a space and
    // 0xA9 as a question mark.
    EXPECT_THAT(captured.Lines("Test"), ElementsAre(testing::StartsWith("a ?z é 1")));
    EXPECT_EQ(evaluations, 1);
}

#ifndef TARQUIL_SANITIZED
TEST(FaultGuard, TheHostReportsWhatEndedTheWorkUnderTheGuardsSite)
{
    const Testing::CapturedDiagnostics captured;
    EXPECT_TRUE(RunGuarded({"Decoder", 1, "Works"}, [] {}));
    EXPECT_FALSE(RunGuarded({"Decoder", 92, "Throws"}, [] { throw std::runtime_error("refused"); }));
    // A trap is a processor fault and not a C++ exception, so a catch clause alone wouldn't be
    // enough to get here with a false result.
    EXPECT_FALSE(RunGuarded({"Decoder", 127, "Faults"}, [] { __builtin_trap(); }));
    // The reports carry the line and name given to the guard, not the place of the throw or the
    // trap. Work that simply returns leaves no report.
    EXPECT_THAT(captured.Assertions(), ElementsAre(testing::StartsWith("Decoder:92 Throws: "),
                                                   testing::StartsWith("Decoder:127 Faults: ")));
}
#endif

TEST(Text, FieldsEndInANulAndHoldWholeCharacters)
{
    // Filled beforehand, so that a byte the copy leaves untouched would show.
    std::array<char, 4> field{'x', 'x', 'x', 'x'};
    // Three bytes are free beside the NUL. The "é" takes two in UTF-8 and only one is left after
    // "ab", so it is dropped whole and the rest of the field is zeroed.
    CopyToField("abé", field);
    EXPECT_THAT(field, ElementsAre('a', 'b', 0, 0));
    CopyToField("abcd", field);
    EXPECT_THAT(field, ElementsAre('a', 'b', 'c', 0));
}

TEST(ByteFields, AreAbsentBeyondTheEnd)
{
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(BigEndianAt<uint32_t>(bytes, 1), 0x02030405U);
    EXPECT_EQ(LittleEndianAt<uint16_t>(bytes, 3), 0x0504);
    // Four bytes from offset 2 would end at 6, one past the five there are.
    EXPECT_FALSE(BigEndianAt<uint32_t>(bytes, 2));
    // Here offset plus size wraps round to 1, which a bounds check on the sum would let through.
    EXPECT_FALSE(LittleEndianAt<uint16_t>(bytes, SIZE_MAX));
}

TEST(SectorRange, CoversTheWantedBytesBeyond4GiB)
{
    // The 20 bytes begin 500 into a sector and so run 8 bytes into the next one. The range starts
    // at the sector boundary, with a lead of 500 and a length of two sectors, 1024.
    const SectorRange range((uint64_t{1} << 32) + 500, 20, 512);
    EXPECT_EQ(std::tuple(range.start, range.lead, range.length), std::tuple(uint64_t{1} << 32, 500U, 1024U));
    // Lead and wanted bytes make 520. A read that stops there is enough, although the range is
    // 1024 long.
    EXPECT_TRUE(range.IsCoveredBy(520));
    EXPECT_FALSE(range.IsCoveredBy(519));
}

TEST(IdentifierHash, DependsOnEveryItemAndItsPlace)
{
    const auto hash = [](std::string_view seed, std::u16string_view path, int32_t first, int32_t second) {
        return IdentifierHash(seed).Add(path).Add(first).Add(second).Result();
    };
    EXPECT_EQ(hash("s", u"ab", 1, 2), hash("s", u"ab", 1, 2));
    // The set drops equal hashes, so a size of 4 means that changing the seed, changing the path
    // and swapping the two numbers each gave a new result.
    EXPECT_EQ((std::set{hash("s", u"ab", 1, 2), hash("t", u"ab", 1, 2), hash("s", u"ac", 1, 2),
                        hash("s", u"ab", 2, 1)}
                   .size()),
              4U);
}

TEST(Frames, LiveWhileAHandleOrTheCacheHoldsThem)
{
    SetBasicSuite(Host::GetHostParams()->GetBasicSuite());
    const FrameFormat format{16, 8, Pixels::kBGRA8};
    const uint8_t settings[] = {1};
    {
        const Frame frame = Frame::Create(format, {4, 3});
        EXPECT_EQ(frame.Format(), format);
        EXPECT_EQ(frame.PixelAspect(), (Frame::Aspect{4, 3}));
        // A suite that can't tell the pixel format leaves the preset one.
        QpixSuite refusing = Host::GetSuite<QpixSuite>();
        // A copy of the host's suite with one function replaced, so the host's own stays as it
        // was.
        refusing.getPixelFormat = [](Qpix, HostPixelFormat*) { return Status::Failed; };
        EXPECT_EQ(frame.Format(&refusing, Pixels::kInvalid), (FrameFormat{16, 8, Pixels::kInvalid}));
        EXPECT_EQ(frame.Format(&Host::GetSuite<QpixSuite>(), Pixels::kInvalid), format);
        EXPECT_TRUE(FrameCache::Add({.pool = 1, .index = 7, .settings = settings}, frame));
    }
    // The handle went with the block above, so the cache alone keeps the frame alive now.
    EXPECT_TRUE(FrameCache::Find({.pool = 1, .index = 7, .settings = settings}, {&format, 1}));
    // The settings are part of the key: the same pool and index without them find nothing.
    EXPECT_FALSE(FrameCache::Find({.pool = 1, .index = 7}, {&format, 1}));
    EXPECT_EQ(Host::LiveFrameCount(), 1);
    Host::GetFrameCache().Flush();
    EXPECT_EQ(Host::LiveFrameCount(), 0);

    Host::FrameAllocationFault().FailNth(1);
    // The failed allocation yields an empty frame whose bytes can still be asked for, and the
    // cache refuses to take it.
    const Frame none = Frame::Create(format, {});
    EXPECT_TRUE(!none && none.Bytes().empty() && !FrameCache::AddPlain(1, 0, none));
    ReleaseAllSuites();
}

// Calls twice, with the installer started for the first call or for the second, and tells what each call
// answered and how many functions ran. A process decides at its first call whether the installer is there,
// so the threadsafe style starts the test program again for this, where a fork would inherit the answer.
void ExpectAnswersInAFreshProcess(bool isStartedFirst, const char* expected)
{
    const auto callTwice = [isStartedFirst] {
        const auto setStarted = [](bool isStarted) {
            auto& started = Host::GetConfiguration().initializedComponents;
            if (isStarted)
                started.insert("Quillet");
            else
                started.erase("Quillet");
        };
        int runs = 0;
        setStarted(isStartedFirst);
        const bool first = Quillet::WhenAvailable([&] { ++runs; });
        // Turned round between the calls, so a second answer equal to the first can't come from
        // the present state of the installer.
        setStarted(!isStartedFirst);
        const bool second = Quillet::WhenAvailable([&] { ++runs; });
        // A death test matches its pattern against stderr, so the answers have to go there.
        std::fprintf(stderr, "answers %d %d, runs %d\n", first, second, runs);
        // Leaves at once, without static destructors or exit handlers, which could change the exit
        // code.
        std::_Exit(EXIT_SUCCESS);
    };
    // The style is a global flag, so it is saved here and put back for the tests that follow.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(callTwice(), testing::ExitedWithCode(EXIT_SUCCESS), expected);
    GTEST_FLAG_SET(death_test_style, style);
}

// The first answer stands for the process, whatever the installer does after.
TEST(WhenAvailable, RunsAndSaysSoOnceTheInstallerHasStarted)
{
    ExpectAnswersInAFreshProcess(true, "answers 1 1, runs 2");
}

TEST(WhenAvailable, DropsTheFunctionAndSaysSoWithoutTheInstaller)
{
    ExpectAnswersInAFreshProcess(false, "answers 0 0, runs 0");
}

// A decoder's GPU frame has a pass-through format too, but it is a picture to the host.
TEST(Frames, AreFiledAsTheKindThatTheirCallerNames)
{
    SetBasicSuite(Host::GetHostParams()->GetBasicSuite());
    Host::GetConfiguration().profile = Host::Profile::Strict;
    const FrameFormat gpu{16, 8, "@y46"_pixels};
    const FrameFormat copy{16, 8, "@pch"_pixels};
    EXPECT_TRUE(FrameCache::Add({.pool = 1, .index = 0}, Frame::CreateCustom(gpu, {1, 1}, 64)));
    EXPECT_TRUE(FrameCache::Add({.pool = 1, .index = 1, .kind = kCompressedKind},
                                Frame::CreateCustom(copy, {1, 1}, 64)));

    // Looks a frame up as the host would, under the kind that the host derives from the pixel
    // format. A frame filed under another kind isn't found.
    const auto isFoundByTheHost = [](int32_t index, const FrameFormat& format) {
        const auto variant = Host::CacheVariant::Of({}, {}, Host::CacheKindFor(format.pixelFormat));
        return Host::GetFrameCache().Find(Host::CacheKey::OfFrame(1, kVideoStream, index), format, variant) !=
               nullptr;
    };
    EXPECT_TRUE(isFoundByTheHost(0, gpu));
    EXPECT_TRUE(isFoundByTheHost(1, copy));
    // The importer's own lookup finds the copied frame although it names no kind.
    EXPECT_TRUE(FrameCache::Find({.pool = 1, .index = 1}, {&copy, 1}));

    Host::GetFrameCache().Flush();
    // The strict profile would otherwise stay on for later tests.
    Host::GetConfiguration() = {};
    ReleaseAllSuites();
}

TEST(UsageReports, NameOnlyWhatHasAName)
{
    using enum Host::UsageReport::Kind;
    const Testing::Recorder reports(Host::UsageReports());
    const BasicSuite* basic = Host::GetHostParams()->GetBasicSuite();
    ReportAudioCodecUsage(basic, CodecSDK::AudioType::AACWithHeaders, u"a");
    ReportAudioCodecUsage(basic, CodecSDK::AudioType::AES3, u"a");
    ReportAudioCodecUsage(nullptr, CodecSDK::AudioType::AAC, u"a");
    ReportUsageText(basic, "", u"a");
    ReportUsageWideText(basic, GetDecoderVendorName(Brasque::CodecVendor::Intel, true), u"a");
    // Five calls leave two events: AES3, a missing basic suite and an empty text are passed over.
    EXPECT_THAT(reports.Events(), ElementsAre(Host::UsageReport{Codec, u"a", u"", "aac "_fourcc},
                                              Host::UsageReport{Decoder, u"a", u"hw-intel"}));
}

} // namespace
} // namespace Importer

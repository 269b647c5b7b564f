/*
 * Checks the pieces that descriptions are built from: time values, placeholder substitution,
 * channel names, and the text handles that live in the host's memory. The first three are plain
 * functions tested with tables of cases. The handle tests go through a copy of the host's memory
 * functions that notes the size of each sized allocation. Their fixture also checks, once a test's
 * own handles are gone, that no block is left.
 */
#include "LocalizedText.h"
#include "HostConfiguration.h"
#include "HostSuites.h"
#include "SampleDescriptionText.h"

#include <HostSDK/Records.h>

#include <gtest/gtest.h>

#include <vector>

using namespace Tarquil;
using namespace TimeDisplayFlags;

TEST(TimeValueText, FollowsTheDisplayFlags)
{
    constexpr uint32_t kHours = kHourUnits | kHourTens;
    constexpr TimeContext k25{25, 1};
    constexpr TimeContext kOldNTSC{2997, 100};
    // The context is units per second and units per frame, and the number or-ed into the flags is
    // the frames per foot or the rate. So 250 units at 100 a frame are 2.5 frames, rounded away
    // from zero to 3, and 35 frames are 2 feet of 16 and 3 over. Hours read as on a twelve-hour
    // clock: 12 stays 12, 35 gives 11 and 61 gives 01. With no rate in the flags the context
    // supplies it: 75 / 25 is 3 seconds. A zero in the context must be caught before anything is
    // divided by it.
    const struct {
        int64_t value;
        TimeContext context;
        uint32_t flags;
        const char* text;
    } cases[] = {
        {250, kOldNTSC, kFrameCount, "3"},
        {-250, kOldNTSC, kFrameCount, "-3"},
        {35, k25, kFeetAndFrames | 16, "2+03"},
        {48'048, {48'000, 1}, kFeetAndFrames | 16, "1+14"},
        {25 * 45'296 + 7, k25, kTimecode | kHours | 25, "12:34:56:07"},
        {25 * 45'296 + 7, k25, kTimecode | kSecondsOnly | 25, "56:07"},
        {25 * 3600 * 35, k25, kTimecode | kHours | 25, "11:00:00:00"},
        {25 * 3600 * 61, k25, kTimecode | kHours | 25, "01:00:00:00"},
        {-26, k25, kTimecode | 25, "-00:01:01"},
        {26, k25, kTimecode | kHours | kTrimLeadingZeros | 25, "1:01"},
        {0, k25, kTimecode | kTrimLeadingZeros | 25, "0"},
        {1, {120, 1}, kTimecode | 120, "00:00:001"},
        {180'000, kOldNTSC, kDropFrameTimecode | 2997, "01;00;02"},
        {10'789'200, kOldNTSC, kDropFrameTimecode | kHours | 2997, "01;00;00;00"},
        {75, k25, kTimecode, "00:03:00"},
        {1, k25, kFrameCount | kTimecode, "----"},
        {1, {0, 1}, kFrameCount, ""},
        {1, {25, 0}, kFeetAndFrames, ""},
    };
    for (const auto& [value, context, flags, text] : cases)
        EXPECT_EQ(FormatTimeValue(value, context, flags), text);
}

TEST(Placeholders, AreReplacedByTheirArguments)
{
    const std::string longName(5000, 'x');
    const Placeholder arguments[] = {50, "a ^0 name", "$$$/Key=Stereo", longName};
    // ^ inserts numbers, / strings, & localized strings, and % and } times with and without hours:
    // 50 frames at 25 a second are 2 seconds. Inserted text isn't scanned again, so the ^0 inside
    // an argument survives. A doubled mark stands for itself. An index past the end, an argument
    // of the wrong kind and a mark at the very end leave nothing.
    const std::pair<const char*, std::string> cases[] = {
        {"^0 of /1, &2", "50 of a ^0 name, Stereo"},
        {"%0 }0", "0:00:02:00 00:02:00"},
        {"^^ // ^x &1", "^ / x a ^0 name"},
        {"[/3]", "[" + longName + "]"},
        {"[^9|/0|^1]^", "[||]"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(SubstitutePlaceholders(text, arguments, {25, 1}, kTimecode | 25), expected);
}

TEST(ChannelLayoutText, NamesTheSpeakersInTheFilesOrder)
{
    // The array is indexed by speaker, in the order L, R, C, LFE, then Ls and Rs, and each value
    // is that speaker's channel in the file. {0, 2, 1, 5, 3, 4} thus puts R on channel 2 and C on
    // channel 1, which reads L, C, R. Speakers without a channel leave N/A in the places nobody
    // claims.
    EXPECT_EQ(DescribeChannelLayout({0, 2, 1, 5, 3, 4}), "L, C, R, Ls, Rs, LFE");
    EXPECT_EQ(DescribeChannelLayout({1, QT::kNoChannel, 0}), "C, L, N/A");
    EXPECT_EQ(DescribeChannelLayout({0, 1, 2, 3, 6, 7, 4, 5}), "L, R, C, LFE, N/A, N/A, Ls, Rs");
    EXPECT_EQ(DescribeChannelLayout({QT::kNoChannel, QT::kNoChannel, QT::kNoChannel}), "unchannelized");
}

namespace {

// The host's memory functions, with the sizes of the handles made through the sized slot written down.
struct CountedMemory {
    static const HostMemory& Host() { return Host::GetHostParams()->Memory(); }

    static HostMemory Make()
    {
        // A copy, so that replacing one function leaves the host's own table as it was. The lambda
        // captures nothing and reaches the list and the real function through static members.
        HostMemory memory = Host();
        memory.newSizedHandle = [](uint32_t size) {
            sizedHandles.push_back(size);
            return Host().newSizedHandle(size);
        };
        return memory;
    }

    static inline std::vector<uint32_t> sizedHandles;
};

// The bytes of the whole handle, as the host sees them.
std::string HandleBytes(const HostMemory& memory, const TextHandle& text)
{
    // Takes the handle's own size rather than stopping at a NUL, so a missing terminator or
    // leftover bytes show up in the comparison.
    return text ? std::string(*text.Get(), memory.getHandleSize(text.Get())) : "";
}

class TextHandles : public testing::Test {
protected:
    // Handles filled with garbage show a text that leans on cleared memory.
    TextHandles() { Host::GetConfiguration().profile = Host::Profile::Strict; }
    ~TextHandles() override
    {
        Host::GetConfiguration() = {};
        // The list is static and would otherwise carry its sizes into the next test.
        CountedMemory::sizedHandles.clear();
        EXPECT_EQ(Host::LiveBlockCount(), 0);
    }

    const HostMemory mMemory = CountedMemory::Make();
};

} // namespace

TEST_F(TextHandles, HoldTheirTextAndItsNulAndNothingElse)
{
    TextHandle text(mMemory);
    EXPECT_EQ(mMemory.getHandleSize(text.Get()), 0);
    text.AppendLineBreak();
    text.AppendTextHandle(TextHandle(mMemory, "abc"));
    text.AppendLocalizedText("$$$/Quandor/Importers/Tarq/Heading=Video:");
    // 16 bytes with a single NUL at the end, so each append has to write over the terminator of
    // the text before it.
    EXPECT_EQ(HandleBytes(mMemory, text), std::string("\r\n\r\nabc\r\nVideo:") + '\0');
}

TEST_F(TextHandles, AreSubstitutedInAHandleOfAKilobyteThatGrowsForALongerText)
{
    const std::string longName(3000, 'x');
    const TimeContext k25{25, 1};
    const TextFormatter formatter{mMemory, k25, kTimecode | 25};
    const std::string key = "$$$/Quandor/Importers/Tarq/Six=^0 ^1 ^2 ^3 ^4 ^5";
    // Placeholders without an argument vanish while the spaces around them stay, so one argument
    // leaves five spaces after the 1.
    const std::pair<TextHandle, std::string> cases[] = {
        {formatter.LocalizeAndFormat(key, 1), "1     "},
        {formatter.LocalizeAndFormat(key, 1, 2), "1 2    "},
        {formatter.LocalizeAndFormat(key, 1, 2, 3, 4), "1 2 3 4  "},
        {formatter.LocalizeAndFormat(key, 1, 2, 3, 4, 5), "1 2 3 4 5 "},
        {formatter.LocalizeAndFormat(key, 1, 2, 3, 4, 5, 6), "1 2 3 4 5 6"},
        {formatter.LocalizeAndFormat("$$$/Quandor/Importers/Tarq/At=}0 in /1", 50, longName),
         "00:02:00 in " + longName},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(HandleBytes(mMemory, text), expected + '\0');
    // One sized allocation of 1024 for each case, even the one with 3000 characters, so growing
    // must not go through this function again.
    EXPECT_EQ(CountedMemory::sizedHandles, std::vector<uint32_t>(std::size(cases), 1024));
}

TEST_F(TextHandles, GiveNoTextWithoutMemoryAndLeaveNoHandleBehind)
{
    const std::string key = "$$$/Quandor/Importers/Tarq/One=^0";
    // Both allocations of the substitution are made to fail in turn. The fixture's destructor then
    // finds any handle that the failed call forgot.
    for (const int nth : {1, 2}) {
        Host::BlockAllocationFault().FailNth(nth);
        EXPECT_FALSE(LocalizeAndSubstitute(mMemory, key, {}, 0, std::array<Placeholder, 1>{7}));
    }
    EXPECT_EQ(HandleBytes(mMemory, LocalizeAndSubstitute(mMemory, key, {}, 0, std::array<Placeholder, 1>{7})),
              std::string("7\0", 2));
}

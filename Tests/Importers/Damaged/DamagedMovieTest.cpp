// Whatever a small file holds, each of the driver's commands ends soon, in bounded memory, and says why it
// failed.

#include "BadMovies.h"
#include "BuildFolder.h"
#include "HostConfiguration.h"
#include "Process.h"

#include <gmock/gmock.h>

namespace Testing {
namespace {

constexpr size_t kLargestFile = 1 << 20;
#ifdef TARQUIL_SANITIZED
// The bounds are for the product: sanitizers take several times its time and memory.
constexpr char kMostSeconds[] = "100";
constexpr uint64_t kMostMemory = UINT64_MAX;
#else
constexpr char kMostSeconds[] = "20";
constexpr uint64_t kMostMemory = uint64_t{2} << 30;
#endif

struct Command {
    std::vector<std::string> words;
    size_t column; // of BadMovie::statuses
};

const Command kCommands[] = {{{"info"}, 0},  {{"describe"}, 1}, {{"frames"}, 2}, {{"frames", "--async"}, 2},
                             {{"audio"}, 3}, {{"captions"}, 4}};

class DamagedMovie : public testing::TestWithParam<BadMovie> {
protected:
    void ExpectEnding(const std::vector<std::string>& words, int status)
    {
        // Processor time doesn't depend on the machine's load. A hang is left to the test runner's limit.
        std::vector<std::string> command{"prlimit", std::string("--cpu=") + kMostSeconds, DriverPath()};
        command.insert(command.end(), words.begin(), words.end());
        command.insert(command.end(), {mFile, "--cache-dir", mFolder / "cache"});
        const ProcessResult result = RunProcess(command);

        SCOPED_TRACE(testing::PrintToString(words) + " said: " + result.errors);
        EXPECT_EQ(result.status, status);
        EXPECT_LE(result.peakMemory, kMostMemory);
        if (status == 0)
            EXPECT_EQ(result.errors, "");
        else
            EXPECT_THAT(result.errors, testing::MatchesRegex("tarquil-host: [^\n]*/bad\\.mov: [^\n]+\n"));
    }

    ScratchFolder mFolder;
    const std::filesystem::path mFile = mFolder / "bad.mov";
};

TEST_P(DamagedMovie, EndsEveryCommandCleanly)
{
    const Bytes bytes = GetParam().make();
    ASSERT_LE(bytes.size(), kLargestFile);
    WriteBytes(mFile, bytes);
    const bool isStrict = Host::GetConfiguration().Strict() && !GetParam().strictStatuses.empty();
    const std::string& statuses = isStrict ? GetParam().strictStatuses : GetParam().statuses;
    for (const auto& [words, column] : kCommands)
        ExpectEnding(words, statuses.at(column) - '0');
}

INSTANTIATE_TEST_SUITE_P(Broken, DamagedMovie, testing::ValuesIn(BrokenMovies()),
                         testing::PrintToStringParamName());
INSTANTIATE_TEST_SUITE_P(Greedy, DamagedMovie, testing::ValuesIn(GreedyMovies()),
                         testing::PrintToStringParamName());

} // namespace
} // namespace Testing

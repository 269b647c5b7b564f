/*
 * Checks the built module as a file and as a loaded library. Binary tools run on it show its
 * exports, version text, dynamic flags and symbols; loading it shows its effect on threads and on
 * the file system.
 */
#include "BuildFolder.h"
#include "Environment.h"
#include "Process.h"

#include <dlfcn.h>
#include <gmock/gmock.h>

namespace Testing {
namespace {

using testing::HasSubstr;

std::string Inspect(std::vector<std::string> command)
{
    command.push_back(ModulePath());
    return RunProcess(command).output;
}

TEST(ModuleFile, ExportsOnlyItsEntryAndCarriesItsVersion)
{
    EXPECT_EQ(Inspect({"nm", "--dynamic", "--defined-only", "--format=just-symbols"}), "xImportEntry\n");
    EXPECT_THAT(
        Inspect({"readelf", "--string-dump=.version_block"}),
        AllOf(HasSubstr("ProductName=Tarquil"), testing::ContainsRegex("FileVersion=[0-9]+\\.[0-9]+")));
    EXPECT_THAT(Inspect({"readelf", "--dynamic"}),
                AllOf(HasSubstr("NODELETE"), testing::Not(HasSubstr("libav"))));
}

TEST(ModuleFile, HoldsWhatNothingInItCalls)
{
    // Without the dynamic option, nm lists the full symbol table, so names show up here though the
    // module doesn't export them.
    const std::string symbols = Inspect({"nm", "--defined-only", "--demangle"});
    for (const char* name : {"CQelXMLFile::", "CQelTimeCode::", "Tarquil::RegisterAsStaticPlugin"})
        EXPECT_NE(symbols.find(name), std::string::npos) << name;
}

TEST(ModuleFile, StartsNoThreadWhenLoaded)
{
    const auto threadCount = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/task"), {});
    };
    const auto before = threadCount();
    ASSERT_TRUE(dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_LOCAL)) << dlerror();
    // Fewer threads are accepted too, since one that was already running may end meanwhile.
    EXPECT_LE(threadCount(), before);
}

TEST(ModuleFile, WritesNoFileWhenLoadedNorAtExit)
{
    const ScratchHome home;
    const auto loadAndExit = [&] {
        std::filesystem::current_path(home.Path());
        std::exit(dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_LOCAL) ? EXIT_SUCCESS : EXIT_FAILURE);
    };
    // The load runs in a child process, so its exit handlers run as well and the test's own
    // working directory stays unchanged.
    EXPECT_EXIT(loadAndExit(), testing::ExitedWithCode(EXIT_SUCCESS), "");
    EXPECT_TRUE(std::filesystem::is_empty(home.Path()));
}

} // namespace
} // namespace Testing

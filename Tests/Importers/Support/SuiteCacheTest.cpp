/*
 * Runs the suite cache through its whole life against a host that logs its acquire and release
 * calls in gCalls. The steps build on each other, because the cache, the basic suite and the log
 * are shared state: a request without a host, two attempts to set one, repeated requests, then two
 * releases.
 */
#include "SuiteCache.h"

#include <gmock/gmock.h>

namespace Importer {
namespace {

std::vector<std::string> gCalls;
constexpr int kSomeSuite = 0;

constexpr BasicSuite kCountingHost{[](const char* name, int32_t, const void** suite) {
                                       gCalls.push_back(std::string("acquire ") + name);
                                       // The output stays unwritten on a refusal, so the null that
                                       // the test sees afterwards comes from the cache.
                                       if (name == std::string_view("refused")) return Status::NotFound;
                                       *suite = &kSomeSuite;
                                       return Status::Ok;
                                   },
                                   [](const char* name, int32_t) {
                                       gCalls.push_back(std::string("release ") + name);
                                       return Status::Ok;
                                   }};

TEST(SuiteCache, AsksTheHostOnceForEachNameAndVersion)
{
    static constexpr char kOffered[] = "offered";
    static constexpr char kRefused[] = "refused";
    gCalls.clear();
    const void* suite = nullptr;
    EXPECT_EQ(AcquireSuiteCached(kOffered, 1, &suite), Status::NoBasicSuite);

    const BasicSuite later{};
    SetBasicSuite(&kCountingHost);
    // The first host set stays in place; setting another doesn't replace it.
    SetBasicSuite(&later);
    EXPECT_EQ(GetBasicSuite(), &kCountingHost);

    // Three requests cost two acquires, as version 2 is an entry of its own.
    for (const int32_t version : {1, 1, 2}) {
        EXPECT_EQ(AcquireSuiteCached(kOffered, version, &suite), Status::Ok);
        EXPECT_EQ(suite, &kSomeSuite);
    }
    // A remembered refusal answers Ok with a null suite, so the status alone doesn't tell whether
    // there is one.
    for (const Status answer : {Status::NotFound, Status::Ok}) {
        EXPECT_EQ(AcquireSuiteCached(kRefused, 1, &suite), answer);
        EXPECT_EQ(suite, nullptr);
    }
    // The first of the two releases gives nothing back: the log still holds acquires alone.
    ReleaseAllSuites();
    EXPECT_THAT(gCalls, testing::ElementsAre("acquire offered", "acquire offered", "acquire refused"));

    gCalls.clear();
    ReleaseAllSuites();
    EXPECT_THAT(gCalls,
                testing::UnorderedElementsAre("release offered", "release offered", "release refused"));
    EXPECT_EQ(GetBasicSuite(), nullptr);
}

} // namespace
} // namespace Importer

// What loading many keys costs: into an index, and from a settings file, a dictionary and a property list.
// Each runs at 10,000, 100,000 and 1,000,000 keys, and the fitted curve tells whether the cost grows
// linearly with them.
#include "CQelError.h"
#include "CQelIndex.h"
#include "CQelPropertyList.h"
#include "CQelStorageXMLFile.h"
#include "CQelXMLFile.h"
#include "PosixPath.h"
#include "QelDictionaryFile.h"
#include "QelTextFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <random>

namespace {

constexpr int64_t kFewestKeys = 10'000;
constexpr int64_t kMostKeys = 1'000'000;
constexpr int kKeysGrowBy = 10;

// Distinct names, in an order that has nothing to do with their hashes.
std::vector<CQelString> ShuffledNames(int64_t count, const char* pattern)
{
    // The numbers run from 0 to `count - 1`, once each, which is what makes the names distinct.
    // The pattern must take exactly one `%lld`.
    std::vector<int64_t> numbers(static_cast<size_t>(count));
    std::iota(numbers.begin(), numbers.end(), 0);
    // Seeding with the count gives the same order each time a size is run, so repeated
    // measurements work on the same input.
    std::ranges::shuffle(numbers, std::mt19937_64(count));
    std::vector<CQelString> names;
    names.reserve(numbers.size());
    // `int64_t` isn't `long long` on every platform, while `%lld` demands it, hence the cast
    // below.
    for (const int64_t number : numbers)
        names.push_back(CQelString::Formatted(pattern, static_cast<long long>(number)));
    return names;
}

// To be called after the timed loop, when `state.iterations()` has its final value. The key count
// becomes the N to which the complexity curve is fitted.
void Report(benchmark::State& state)
{
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void InsertIntoAnIndex(benchmark::State& state)
{
    const std::vector<CQelString> keys = ShuffledNames(state.range(0), "Key%lld");
    for ([[maybe_unused]] auto step : state) {
        // Made anew in each iteration, so the measured time includes destroying the index and
        // freeing its values.
        CQelDeletingIndex<int64_t> index;
        for (const CQelString& key : keys)
            index.Insert(key, std::make_unique<int64_t>(key.GetLength()));
        benchmark::DoNotOptimize(index[0]); // asks for the order
    }
    Report(state);
}

void LoadASettingsFile(benchmark::State& state)
{
    // Stands in for the file on disk: the writer saves into this string and each timed load reads
    // from it, so no disk access is measured. The inner scope ends the writer before the first
    // load.
    CQelString text;
    {
        CQelStorageXMLFile written(&text, "Settings", false);
        for (const CQelString& key : ShuffledNames(state.range(0), "Group%lld.Value"))
            written.SetString(key, "some text");
        // An error reported before the loop makes the loop end without a single iteration, so no
        // return is needed here.
        if (!written.Save(false)) state.SkipWithError("the settings could not be written");
    }
    for ([[maybe_unused]] auto step : state) {
        CQelStorageXMLFile loaded(&text, "Settings", false);
        // Checking the count keeps a load that stopped early from passing as a fast one.
        if (!loaded.Load() || loaded.GetValueCount() != state.range(0))
            state.SkipWithError("the settings did not load whole");
    }
    Report(state);
}

void LoadADictionary(benchmark::State& state)
{
    CQelString text;
    // The doubled backslash puts a backslash and a `t` into the file, whereas `\n` really ends the
    // line.
    for (const CQelString& line : ShuffledNames(state.range(0), "$$$/Benchmark/Key%lld=Translated\\ttext\n"))
        text += line;
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "tarquil-benchmark.dictionary";
    const CQelString path = CQelString::FromUTF16(Host::ToWindowsPath(file.native()));
    if (!QelWriteTextFile(path, text, true)) state.SkipWithError("the dictionary could not be written");

    // Unlike the settings, the dictionary is read from a real file, so each iteration includes
    // opening and reading it. The file is removed only after the last one.
    for ([[maybe_unused]] auto step : state) {
        const auto entries = QelDictionaryFile::Read(path);
        if (!entries || entries->GetCount() != state.range(0))
            state.SkipWithError("the dictionary did not load whole");
    }
    std::filesystem::remove(file);
    Report(state);
}

// Written by hand, so not in the order of the names' hashes, as the list itself would write them.
void LoadAPropertyList(benchmark::State& state)
{
    CQelString text = "<list>\n";
    for (const CQelString& name : ShuffledNames(state.range(0), "Property%lld"))
        text +=
            " <property>\n  <name>\"" + name + "\"</name>\n  <value>\"some text\"</value>\n </property>\n";
    text += "</list>\n";

    for ([[maybe_unused]] auto step : state) {
        CQelXMLFile xml;
        xml.Open(text, CQelXMLFile::Source::Text);
        xml.NextTag();
        std::unique_ptr<CQelError> error;
        const auto loaded = CQelPropertyList::CreateFromXML(xml, error);
        if (!loaded || loaded->GetAll().size() != static_cast<size_t>(state.range(0)))
            state.SkipWithError("the property list did not load whole");
    }
    Report(state);
}

void AtEachSize(benchmark::internal::Benchmark* cases)
{
    // The range multiplies from the lower limit to the upper one and includes both, so a factor of
    // 10 gives exactly three sizes. `oN` fits the times to a straight line instead of searching
    // for the best curve.
    cases->RangeMultiplier(kKeysGrowBy)
        ->Range(kFewestKeys, kMostKeys)
        ->Unit(benchmark::kMillisecond)
        ->Complexity(benchmark::oN);
}

} // namespace

BENCHMARK(InsertIntoAnIndex)->Apply(AtEachSize);
BENCHMARK(LoadASettingsFile)->Apply(AtEachSize);
BENCHMARK(LoadADictionary)->Apply(AtEachSize);
BENCHMARK(LoadAPropertyList)->Apply(AtEachSize);

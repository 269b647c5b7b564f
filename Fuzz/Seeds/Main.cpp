// fuzz-seeds TARGET FOLDER: writes the target's seeds into the folder.

#include "Seeds.h"

#include <iostream>
#include <map>

int main(int count, char** arguments)
{
    using namespace Fuzz;
    // `XML` and `Settings` share one maker, as both targets start from the same texts.
    const std::map<std::string_view, Seeds (*)()> makers{
        {"Dictionary", DictionarySeeds}, {"H264", H264Seeds},         {"HEVC", HEVCSeeds},
        {"Movie", MovieSeeds},           {"Settings", SettingsSeeds}, {"XML", SettingsSeeds}};
    // The count is tested first, so `arguments[1]` is read only when it exists. Past this check
    // `makers.at` can't throw.
    if (count != 3 || !makers.contains(arguments[1])) {
        std::cerr << "Usage: fuzz-seeds TARGET FOLDER\n";
        return EXIT_FAILURE;
    }
    const std::filesystem::path folder = arguments[2];
    int number = 0;
    for (const Testing::Bytes& seed : makers.at(arguments[1])())
        Testing::WriteBytes(folder / ("seed-" + std::to_string(++number)), seed);
}

/*
 * Runs the global settings against a scratch home, so that folders, presets, LUTs, scripts and
 * rules come from files a test has just made. Tests put their files in place first, then create a
 * settings object and ask it. Where the user's folder and the application's both apply, the user's
 * comes first. CPU features and path splitting work on objects of the whole process, so those
 * tests reach beyond their own settings object.
 */
#include "CQelCpuFeatures.h"
#include "CQelGlobalSettings.h"
#include "Environment.h"
#include "QelDisplayPaths.h"
#include "QelProcess.h"
#include "QelTesting.h"

namespace {

namespace fs = std::filesystem;
using Tessel::CQelGlobalSettings;
using testing::ElementsAre;
using Testing::QelPath;

class GlobalSettings : public testing::Test {
protected:
    // Creates the file and returns its path as the library spells it, ready to be compared with an
    // answer.
    static CQelString Put(const fs::path& path, std::string_view text = "")
    {
        Testing::WriteText(path, text);
        return QelPath(path);
    }

    template <class List>
    static std::vector<CQelString> Texts(const List& list)
    {
        return {list.begin(), list.end()};
    }

    Testing::ScratchHome mHome;
    // Built from mHome, so it has to be declared after it.
    const fs::path mUser = mHome / ".config/Orvex/Tessel/9.0";
};

TEST_F(GlobalSettings, MakesTheUsersFoldersAndPrefersTheUsersPresets)
{
    Put(mUser / "settings/Crop.dulsk");
    CQelGlobalSettings settings;
    EXPECT_EQ(settings.GetFolders().log, QelPath(mUser / "logs/"));
    EXPECT_TRUE(fs::is_directory(mUser / "logs"));
    // Crop exists in the user's folder and is taken from there; DefaultLook does not, so the
    // application's path is the answer.
    EXPECT_EQ(settings.GetPresetFile(CQelGlobalSettings::Preset::Crop),
              QelPath(mUser / "") + "settings/Crop.dulsk");
    EXPECT_EQ(settings.GetPresetFile(CQelGlobalSettings::Preset::DefaultLook),
              GetApplicationFolder() + "settings/Default.look");

    EXPECT_THAT(
        Texts(settings.GetSearchFolders().outputs),
        ElementsAre(QelPath(mUser / "") + "settings/output", GetApplicationFolder() + "settings/output\\"));

    EXPECT_TRUE(settings.SetProjectPath("D:/Film"));
    // Case, slashes and a separator at the end make no difference, so this is no new path and
    // GetProjectPath keeps the first spelling. The user settings still store the latest one.
    EXPECT_FALSE(settings.SetProjectPath(R"(d:\film\)"));
    EXPECT_EQ(settings.GetProjectPath(), R"(D:\Film)");
    ASSERT_TRUE(settings.GetUserSettings().Save(true));
    EXPECT_THAT(Testing::ReadText(mUser / "settings/User_Settings.xml"),
                testing::HasSubstr(R"(<ProjectPath>"d:\film\"</ProjectPath>)"));
}

TEST_F(GlobalSettings, FindsTheFirstLUTOfANameThroughACycleOfLinks)
{
    const CQelString own = Put(mHome / "own/深い/warm.cube");
    const CQelString common = Put(mHome / "system/Orvex/Common/LUTs/Cold.itx");
    const CQelString roaming = Put(mHome / "AppData/Roaming/Orvex/Common/LUTs/notes.txt");
    Put(mUser / "Tessel/LUTs/WARM.cube");
    Put(mUser / "Tessel/LUTs/zinc.look");
    // Each link leads back to the folder above it, so a search that follows links without
    // remembering where it has been would not end.
    for (const char* link : {"own/a", "own/b", "own/深い/up"})
        fs::create_directory_symlink(mHome / "own", mHome / link);

    CQelGlobalSettings settings;
    settings.GetUserSettings().SetString("ColorTransforms.LUTPath1", ".");
    CQelString spelledWithSlashes = QelPath(mHome / "own");
    // A search path written with slashes must work as well; what is found still comes back with
    // backslashes.
    spelledWithSlashes.ReplaceChar('\\', '/');
    settings.GetUserSettings().SetString("ColorTransforms.LUTPath2", spelledWithSlashes);
    EXPECT_EQ(settings.FindLUT("Warm.CUBE", ""), own);
    // The name matches in spite of its case and its different extension.
    EXPECT_EQ(settings.FindLUT("cold.cube", ""), common);
    EXPECT_EQ(settings.FindLUT("notes.txt", ""), roaming);
    // A file that is not found comes back as a path, with backslashes and below the base folder if
    // one is given.
    EXPECT_EQ(settings.FindLUT("x/new.cube", ""), R"(x\new.cube)");
    EXPECT_EQ(settings.FindLUT("new.cube", R"(D:\base)"), R"(D:\base\new.cube)");
    // One entry for each name, sorted without regard to case. The user's WARM.cube is hidden by
    // the warm.cube found earlier.
    EXPECT_THAT(Texts(settings.GetLUTNames()),
                ElementsAre("Cold.itx", "notes.txt", "warm.cube", "zinc.look"));

    fs::remove(mHome / "own/深い/warm.cube");
    settings.RescanLUTs();
    // With the first file gone, the next of that name shows, in its own spelling.
    EXPECT_EQ(settings.FindLUT("warm.cube", ""), QelPath(mUser / "Tessel/LUTs/WARM.cube"));
}

TEST_F(GlobalSettings, FindsScriptsAndBurnInPresets)
{
    const CQelString script = Put(mUser / "scripts/tools/grade.js");
    const CQelString preset = Put(mUser / "settings/burn-in/Dailies.burnin");
    // A folder whose name ends like a preset's must not be listed as one.
    Put(mUser / "settings/burn-in/folder.burnin/readme.txt");
    CQelGlobalSettings settings;
    EXPECT_EQ(settings.FindScript("tools/grade.js"), script);
    EXPECT_EQ(settings.FindScript("tools/other.js"), "tools/other.js");
    // Asked twice, to show that the second call does not list the preset again.
    settings.GetBurnInPresets();
    EXPECT_THAT(Texts(settings.GetBurnInPresets()), ElementsAre(preset));
}

TEST_F(GlobalSettings, TriesTheLongerStereoNamesFirst)
{
    // The first blank or tab splits a rule, and the rest may hold blanks itself. Lines with one
    // word or a blank in front are skipped.
    Put(mUser / "settings/StereoNaming.dulsk",
        "_L _R\r\n\r\nalone\r\nleft\t right eye \n_Left _Right\n indented rule");
    const CQelGlobalSettings settings;
    std::vector<CQelString> rules;
    for (const auto& [first, second] : settings.GetStereoNamings())
        rules.push_back(first + "|" + second);
    // _Left moves ahead of _L, because _L also matches the beginning of _Left and would be found
    // too early.
    EXPECT_THAT(rules, ElementsAre("_Left|_Right", "_L|_R", "left|right eye"));
}

TEST_F(GlobalSettings, TheYUVMatrixUndoesTheChosenWeights)
{
    CQelGlobalSettings settings;
    for (const auto& [choice, red] : {std::pair{0U, 0.299F}, {1, 0.212F}, {2, 0.2125F}, {7, 0.30F}}) {
        settings.GetUserSettings().SetU32("ColorTransforms.YUV.Coefficients", choice);
        const auto [kr, kg, kb] = settings.GetYUVCoefficients();
        EXPECT_EQ(kr, red);

        const double rgb[]{0.9, 0.2, 0.6};
        const double y = kr * rgb[0] + kg * rgb[1] + kb * rgb[2];
        // Scaled so that u runs from 0 to 1: pure blue has y = kb, which gives (1 - kb) / (2 * (1
        // - kb)) + 0.5 = 1.
        const double u = (rgb[2] - y) / (2 * (1 - kb)) + 0.5;
        const double v = (rgb[0] - y) / (2 * (1 - kr)) + 0.5;
        const auto m = *settings.GetYUVMatrix();
        // Each row of the matrix holds three factors and a constant, and must lead back to the
        // colour the test started from.
        for (size_t row = 0; row < 3; ++row)
            EXPECT_NEAR(m[4 * row] * y + m[4 * row + 1] * u + m[4 * row + 2] * v + m[4 * row + 3], rgb[row],
                        1e-6);
    }
}

TEST_F(GlobalSettings, SomeProcessorFeaturesStayOffWhateverTheSettingSays)
{
    const CQelCpuFeatures& features = CQelCpuFeatures::GetInstance();
    CQelGlobalSettings settings;
    EXPECT_FALSE(features.IsEnabled(QelCpuFeature::POPCNT));
    settings.GetUserSettings().SetString("System.CPU.Features", "sse2 popcnt");
    settings.RestrictCpuFeatures();
    EXPECT_EQ(features.GetEnabledNames() + "," + features.GetEnabledNamesSecond(), "SSE2,SSE2");
}

TEST_F(GlobalSettings, PathsInsideTheProjectAreWrittenRelative)
{
    const auto split = [](const CQelString& path) {
        CQelString folder;
        CQelString name;
        SplitDesktopRelativePath(path, folder, name);
        return folder + "|" + name;
    };
    // The process's settings may have been made under another home, and moved to another project since.
    const CQelGlobalSettings fresh;
    // The fresh object has the default project path of this test's home, and the process's
    // settings take it over.
    CQelGlobalSettings::GetInstance().SetProjectPath(fresh.GetProjectPath());
    EXPECT_EQ(split(QelPath(mHome / "Desktop/a.mov")), ".|a.mov");
    CQelGlobalSettings::GetInstance().SetProjectPath("D:/Film/");
    EXPECT_EQ(split(R"(d:\film\reel\a.mov)"), R"(.\reel\|a.mov)");
    // Sharing the first letters is not enough: the project path has to end at a separator.
    EXPECT_EQ(split(R"(D:\Filmed\a.mov)"), R"(D:\Filmed\|a.mov)");
    // A project path of a bare separator must not turn every path from the root into a relative
    // one.
    CQelGlobalSettings::GetInstance().SetProjectPath("\\");
    EXPECT_EQ(split(R"(\reel\a.mov)"), R"(\reel\|a.mov)");
}

} // namespace

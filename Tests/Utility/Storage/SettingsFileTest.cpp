// Saving and loading.
#include "CQelFile.h"
#include "CQelStorageXMLFile.h"
#include "CQelXMLFile.h"

#include "Files.h"

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Offers one storage backed by a file and one backed by a text in memory, both with the root tag
// "values".
class SettingsFile : public testing::Test {
protected:
    size_t FilesInFolder() const
    {
        return size_t(std::distance(std::filesystem::directory_iterator(mFolder.Path()), {}));
    }

    // The order of these members matters: the path needs the folder, mFile needs the path, and
    // mMemory points to mText.
    Testing::ScratchFolder mFolder;
    std::filesystem::path mPath = mFolder / "настройки.xml";
    CQelStorageXMLFile mFile{mPath.c_str(), "values", true};
    CQelString mText;
    CQelStorageXMLFile mMemory{&mText, "values", false};
};

CQelString Repeated(const char* text, int count)
{
    CQelString result;
    while (count-- > 0)
        result += text;
    return result;
}

TEST_F(SettingsFile, EveryTypeSurvivesInAnotherProcess)
{
    const CQelTimeCode time(1, 2, 3, 4, 29.97, true);
    const std::array<uint8_t, 3> bytes{0, 0xAB, 0xFF};
    const auto save = [&] {
        mFile.SetU8("n.u8", 255);
        mFile.SetInt("n.int", INT32_MIN);
        mFile.SetU32("n.u32", UINT32_MAX);
        mFile.SetU64("n.u64", UINT64_MAX - 1);
        mFile.SetDouble("n.double", -1.234567);
        mFile.SetBool("bool", true);
        mFile.SetColor("color", {0x80010203});
        mFile.SetPoint("point", {-1, 2});
        mFile.SetRect("rect", {1, 2, 3, -4});
        mFile.SetTimeCode("time", time);
        mFile.SetBinary("bytes", bytes);
        mFile.SetString("text", " <é> & </text> ");
        mFile.SetString("empty", "");
        return mFile.Save(false);
    };
    // The save runs in a child process, and exit code 1 is its true. Nothing set there reaches
    // mFile here, so the values read below can come from the file alone. _exit skips the
    // destructors, which would otherwise delete the folder the parent still needs.
    ASSERT_EXIT(_exit(save()), testing::ExitedWithCode(1), "");

    ASSERT_TRUE(mFile.Load());
    EXPECT_EQ(mFile.GetU8("n.u8", 0), 255);
    EXPECT_EQ(mFile.GetInt("n.int", 0), INT32_MIN);
    EXPECT_EQ(mFile.GetU32("n.u32", 0), UINT32_MAX);
    EXPECT_EQ(mFile.GetU64("n.u64", 0), UINT64_MAX - 1);
    // Doubles are stored with six significant digits.
    EXPECT_EQ(mFile.GetDouble("n.double", 0), -1.23457);
    EXPECT_TRUE(mFile.GetBool("bool", false));
    EXPECT_EQ(mFile.GetColor("color", {}).packed, 0x80010203);
    EXPECT_EQ(mFile.GetPoint("point", {}), (QelPoint{-1, 2}));
    EXPECT_EQ(mFile.GetRect("rect", {}), (QelRect{1, 2, 3, -4}));
    EXPECT_EQ(mFile.GetTimeCode("time", {}), time);
    std::array<uint8_t, 3> loaded{};
    EXPECT_TRUE(mFile.GetBinary("bytes", loaded, 1));
    EXPECT_EQ(loaded, bytes);
    EXPECT_EQ(mFile.GetString("text"), " <é> & </text> ");
    // An empty text was stored as such, so the default is not used.
    EXPECT_EQ(mFile.GetString("empty", "missing"), "");
}

TEST_F(SettingsFile, WritesTheKeyTreeAndLeavesOutWhatItCannotHold)
{
    ASSERT_TRUE(mMemory.Save(true));
    EXPECT_EQ(mText, QelSettingsFormat::kHeader);

    // Empty parts of a key are ignored, so ".a..item2." is a.item2. The value of "a" itself and
    // "a.1st.any thing" do not appear in the text, yet the save succeeds.
    for (const char* key : {"a.item10", ".a..item2.", "a", "a.1st.any thing", "B"})
        mMemory.SetInt(key, 1);
    mMemory.SetString("empty", "");
    ASSERT_TRUE(mMemory.Save(true));
    // The sorting ignores case and compares numbers by value, so item2 precedes item10.
    EXPECT_EQ(mText.View(), "<?xml version=\"1.0\" ?>\n\n<values>\n  <a>\n    <item2>\"1\"</item2>\n"
                            "    <item10>\"1\"</item10>\n  </a>\n  <B>\"1\"</B>\n</values>\n");

    mMemory.RemoveAllValues();
    for (const char* key : {"fig", "pear", "apple"})
        mMemory.SetInt(key, 1);
    ASSERT_TRUE(mMemory.Save(false));
    // Unsorted, the keys come out neither as inserted nor by alphabet.
    EXPECT_TRUE(mText.MatchesWildcards("*<pear>*<apple>*<fig>*")) << mText.View();
}

TEST_F(SettingsFile, ASaveThatFailsLeavesTheOldFileAndNoDraft)
{
    // 127 nested parts can still be saved and loaded; a key with 128 is among the unfit ones of a
    // later test.
    mFile.SetInt(Repeated("a.", 127), 1);
    ASSERT_TRUE(mFile.Save(false) && mFile.Load());
    const std::string old = Testing::ReadText(mPath);

    mFile.RemoveAllValues();
    mFile.SetString("long", CQelString('x', 4096));
    CQelFile holder;
    // While another handle has the file open, the save cannot replace it.
    ASSERT_TRUE(holder.Open(mPath.c_str()));
    EXPECT_FALSE(mFile.Save(false));
    // Must happen before the next attempt, which would otherwise fail because of the holder and
    // prove nothing about the disk.
    holder.Close();

    const auto saveOnAFullDisk = [&] {
        // Stands in for a full disk: the 4096 characters do not fit into 1024 bytes. Without
        // ignoring the signal, the process would be killed instead of seeing the write fail.
        const rlimit limit{1024, 1024};
        std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limit);
        return mFile.Save(false);
    };
    // Done in a child process, because the limit would hamper the rest of this one. Exit code 0 is
    // the save's false.
    EXPECT_EXIT(_exit(saveOnAFullDisk()), testing::ExitedWithCode(0), "");
    EXPECT_EQ(Testing::ReadText(mPath), old);
    EXPECT_EQ(FilesInFolder(), 1U);
}

// Such a key stays in the storage, and out of every file, while the others are saved as ever.
TEST_F(SettingsFile, AKeyThatCantBeSavedHoldsBackNoOther)
{
    // Written as it stands, the first value would close its own element and open another. The
    // others are keys that cannot become tags: with a blank, with markup, empty, or nested too
    // deeply.
    const std::pair<CQelString, const char*> unfit[] = {
        {"a", "x\"</a><admin>\"1"}, {"a b", "1"}, {"a><b.c", "1"}, {"", "1"}, {Repeated("a.", 128), "1"}};
    for (const auto& [key, value] : unfit) {
        mFile.RemoveAllValues();
        // One good key is set before the unfit one and another after the failed save, so that both
        // are shown to reach the file.
        mFile.SetString("first", "1");
        mFile.SetString(key, value);
        EXPECT_FALSE(mFile.Save(false)) << key.View();
        mFile.SetString("later", "2");
        EXPECT_FALSE(mFile.Save(true)) << key.View();
        EXPECT_EQ(mFile.GetString(key), value);

        CQelStorageXMLFile saved(mPath.c_str(), "values", true);
        ASSERT_TRUE(saved.Load()) << key.View();
        EXPECT_EQ(saved.GetValueCount(), 2U) << key.View();
        EXPECT_EQ(saved.GetString("first") + saved.GetString("later"), "12");
    }
    // Once the unfit key is gone, saving reports success again.
    mFile.RemoveAllValues();
    mFile.SetString("first", "1");
    EXPECT_TRUE(mFile.Save(false));
}

TEST_F(SettingsFile, ASaveKeepsTheFilesAccessAndWritesThroughALink)
{
    namespace fs = std::filesystem;
    mFile.SetString("saved", "1");
    for (const auto mode : {fs::perms::owner_read | fs::perms::owner_write, fs::perms::owner_read}) {
        Testing::WriteText(mPath, "");
        fs::permissions(mPath, mode);
        // Someone who may write any file replaces a read-only one too, and it stays read-only.
        const bool mayWrite = access(mPath.c_str(), W_OK) == 0;
        // A save replaces the file, so the old permissions have to be carried over to the new one;
        // a refused save leaves the empty text.
        EXPECT_EQ(mFile.Save(false), mayWrite);
        EXPECT_EQ(fs::status(mPath).permissions(), mode);
        EXPECT_EQ(Testing::ReadText(mPath).empty(), !mayWrite);
        EXPECT_EQ(FilesInFolder(), 1U);
        // Makes the file writable again for the next round.
        fs::permissions(mPath, fs::perms::owner_all);
    }

    // A link to a link to the file, the second one relative.
    Testing::WriteText(mFolder / "real/settings.xml", "");
    // A relative target counts from the folder of the link, not from the working directory.
    fs::create_symlink("real/settings.xml", mFolder / "second link");
    const fs::path link = mFolder / "link";
    fs::create_symlink(mFolder / "second link", link);
    CQelStorageXMLFile linked(link.c_str(), "values", true);
    linked.SetString("through", "link");
    ASSERT_TRUE(linked.Save(false));
    EXPECT_TRUE(fs::is_symlink(link) && fs::is_symlink(mFolder / "second link"));
    EXPECT_NE(Testing::ReadText(mFolder / "real/settings.xml").find("link"), std::string::npos);
    // The draft belongs beside the real file, and none may be left there.
    EXPECT_EQ(std::distance(fs::directory_iterator(mFolder / "real"), {}), 1);

    // A link to itself never arrives at a file, so the save has to give up.
    fs::create_symlink(mFolder / "loop", mFolder / "loop");
    CQelStorageXMLFile looped((mFolder / "loop").c_str(), "values", true);
    looped.SetString("a", "1");
    EXPECT_FALSE(looped.Save(false));
}

TEST_F(SettingsFile, ASaveRemovesTheDraftsThatACrashLeftBehind)
{
    namespace fs = std::filesystem;
    const std::string name = mPath.filename();
    // What counts as a draft is the file's own name, eight upper-case hex digits and .tmp, with
    // nothing after it. Only the first fits and is also old enough; the second will be made recent
    // below.
    const std::string drafts[] = {name + ".0123ABCD.tmp", name + ".89ABCDEF.tmp", name + ".0123abcd.tmp",
                                  name + ".0123ABCD.tmp.kept", "other.0123ABCD.tmp"};
    for (const std::string& draft : drafts) {
        Testing::WriteText(mFolder / draft, "draft");
        fs::last_write_time(mFolder / draft, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    // Another process may be saving the same file this moment.
    fs::last_write_time(mFolder / drafts[1], fs::file_time_type::clock::now());

    mFile.SetString("a", "1");
    ASSERT_TRUE(mFile.Save(false));
    for (const std::string& draft : drafts)
        EXPECT_EQ(fs::exists(mFolder / draft), draft != drafts[0]) << draft;
}

TEST_F(SettingsFile, LoadsWhatPeopleWriteByHand)
{
    mMemory.SetInt("stale", 1);
    // The element before the root, the comment, the attribute and the unfinished end are passed
    // over. Tags match without regard to case, and the second a replaces the first. Unquoted text
    // loses its leading blanks but keeps those at the end, while quoted text ends at its quote.
    // The empty d yields no value.
    mText = "<other><a>1</a></other><!-- note -->\r\n< VALUES version=\"2\">"
            "<a>1</a><A> <!x> two \n</a ><b><c>\"3\" </c></b><d></d></values><?end";
    ASSERT_TRUE(mMemory.Load());
    EXPECT_EQ(mMemory.GetValueCount(), 2U);
    EXPECT_EQ(mMemory.GetString("a"), "two \n");
    EXPECT_EQ(mMemory.GetInt("b.c", 0), 3);
    mText.Clear();
    // An empty text is a valid storage without values, and it clears the old ones.
    EXPECT_TRUE(mMemory.Load());
    EXPECT_EQ(mMemory.GetValueCount(), 0U);
}

TEST_F(SettingsFile, ALoadThatFailsKeepsTheValues)
{
    const CQelString sound = "<values><a>\"2\"</a><b><c>3</c></b></values>";
    // The deep nesting must be refused without exhausting the stack.
    std::vector<CQelString> damaged = {"</values>", "\uFEFF" + sound, sound + "x",
                                       "<values><a>2</ab></values>", Repeated("<a>", 100000)};
    // Every true beginning of the sound text is damaged as well, even the empty one: an empty file
    // fails to load, unlike the empty text in memory above.
    for (uint32_t length = 0; length < sound.GetLength(); ++length)
        damaged.push_back(sound.Mid(0, length));

    // Differs from the 2 in the damaged texts, so a load that took over values before failing
    // would show.
    mFile.SetInt("a", 1);
    EXPECT_FALSE(mFile.Load());
    for (const CQelString& text : damaged) {
        Testing::WriteText(mPath, text);
        EXPECT_FALSE(mFile.Load()) << text.Mid(0, 60).View();
        EXPECT_EQ(mFile.GetInt("a", 0), 1);
    }
}

struct Marker final : IQelXMLObject {
    void WriteXML(CQelString& output, uint32_t indent) const override
    {
        output += CQelString(' ', indent) + "<marker><the.label>" + label + "</the.label></marker>\n";
    }
    // Counts instead of deleting, since these objects live on the stack or inside the factory.
    void Release() override { ++releases; }

    CQelString label;
    int releases = 0;
};

struct MarkerFactory final : IQelXMLObjectFactory {
    IQelXMLObject* CreateObject(CQelXMLFile& children) override
    {
        // The reader stands before the children, so one step leads to the label.
        children.NextTag();
        marker.label = children.GetValue();
        return &marker;
    }

    Marker marker;
};

TEST_F(SettingsFile, ObjectsComeBackThroughTheirFactory)
{
    Marker saved;
    saved.label = "cut";
    mMemory.SetXMLObject("edit.marker", &saved);
    ASSERT_TRUE(mMemory.Save(false));
    // Removing hands the object back without releasing it, as the last check confirms.
    EXPECT_EQ(mMemory.RemoveXMLObject("EDIT.marker"), &saved);

    MarkerFactory factory;
    {
        // The inner block ends the storage's life before the final counts, while the factory
        // outlives it.
        CQelStorageXMLFile loaded(&mText, "values", false);
        loaded.RegisterXMLObjectFactory("Marker", &factory);
        ASSERT_TRUE(loaded.Load());
        EXPECT_EQ(loaded.FindXMLObject("edit.marker"), &factory.marker);
        EXPECT_EQ(factory.marker.label, "cut");
        EXPECT_EQ(loaded.GetValueCount(), 0U);

        // The second element passes the settings parser but not the factory's reader.
        mText = "<values><marker><a>1</a></marker><x><marker><a b>1</a></marker></x></values>";
        EXPECT_FALSE(loaded.Load());
        EXPECT_EQ(loaded.FindXMLObject("marker"), nullptr);
        // The marker made during the failed load is released. The one from the first load stays
        // with the storage and is released when that is destroyed, which makes two.
        EXPECT_EQ(factory.marker.releases, 1);
    }
    EXPECT_EQ(factory.marker.releases, 2);
    EXPECT_EQ(saved.releases, 0);
}

} // namespace

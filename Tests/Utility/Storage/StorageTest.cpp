// Values in memory: typed access, listeners, sub-levels and copies.
#include "CQelStorageSubLevel.h"
#include "CQelStorageValidated.h"
#include "QelStorageCopies.h"
#include "QelTesting.h"

namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

// Each test gets its own storage. mText is declared before mStorage, which takes its address, so
// it is built first and destroyed last.
class Storage : public testing::Test {
protected:
    // Renders the entries by index as key=text. The tests that call it compare without regard to
    // order, so none depends on index order.
    std::vector<std::string> Contents() const
    {
        std::vector<std::string> lines;
        for (uint32_t i = 0; i < mStorage.GetValueCount(); ++i)
            lines.emplace_back((*mStorage.GetKeyAt(i) + "=" + mStorage.GetValueAt(i)->GetText()).View());
        return lines;
    }

    CQelString mText;
    CQelStorageValidated mStorage{&mText, "values", false};
};

// Logs the notification before running the hook, so when the hook writes to the storage, the
// nested entry lands after the one that caused it.
struct Recorder final : CQelStorageValidated::INotify {
    void OnValueChanged(const CQelString& key, CQelStorage&, CQelValue& value, bool valid,
                        CQelString& message) override
    {
        heard.emplace_back((key + "=" + value.GetText() + (valid ? "" : " invalid: ") + message).View());
        if (then) then();
    }

    std::vector<std::string> heard;
    std::function<void()> then;
};

struct RefusesAll final : CQelStorageValidated::IValidator {
    bool Validate(const CQelString&, CQelStorage&, CQelValue&, CQelString& message) override
    {
        message = "no";
        return false;
    }
};

TEST_F(Storage, GetLeavesTextThatDoesNotParseAndGetOrAddMendsIt)
{
    for (const char* key : {"Flag", "Point", "Big", "Time"})
        mStorage.SetString(key, "12,maybe");
    EXPECT_TRUE(mStorage.GetBool("flag", true));
    EXPECT_EQ(mStorage.GetString("FLAG"), "12,maybe");

    // GetOrAdd writes back what it settled on. The point keeps the 12 it could read and takes 6
    // from the default. The 64-bit reader accepts leading digits, so "Big" yields 12 and its text
    // stays as it was.
    EXPECT_TRUE(mStorage.GetOrAddBool("flag", true));
    EXPECT_EQ(mStorage.GetOrAddPoint("point", {5, 6}), (QelPoint{12, 6}));
    EXPECT_EQ(mStorage.GetOrAddU64("big", 7), 12U);
    EXPECT_EQ(mStorage.GetOrAddTimeCode("time", {1, 0, 0, 0, 25}), CQelTimeCode(1, 0, 0, 0, 25));
    EXPECT_EQ(mStorage.GetOrAddU8("new", 255), 255);
    EXPECT_THAT(Contents(), UnorderedElementsAre("Flag=1", "Point=12,6", "Big=12,maybe",
                                                 "Time=01:00:00:00 (25 fps)", "new=255"));
}

TEST_F(Storage, DoublesTimeCodesAndBytesHaveTheirOwnRules)
{
    mStorage.SetDouble("third", 1.0 / 3);
    // GetOrAddDouble rounds its result to five decimals but leaves the stored value alone: the
    // plain read after it still returns the full 1.0 / 3.
    EXPECT_EQ(mStorage.GetOrAddDouble("third", 0), 0.33333);
    EXPECT_EQ(mStorage.GetDouble("third", 0), 1.0 / 3);

    mStorage.SetString("in", "00:00:01:00");
    // The text carries no frame rate. The plain getter leaves it at 0, while GetOrAdd settles on
    // 24.
    EXPECT_EQ(mStorage.GetTimeCode("in", {}).GetFPS(), 0);
    EXPECT_EQ(mStorage.GetOrAddTimeCode("in", {}).GetFPS(), 24);

    std::array<uint8_t, 3> bytes{};
    // A missing key counts as success and fills the buffer with the given byte. Four stored bytes
    // for a three-byte buffer count as failure, and the buffer is filled rather than left with
    // part of the data.
    EXPECT_TRUE(mStorage.GetBinary("missing", bytes, 9));
    EXPECT_THAT(bytes, ElementsAre(9, 9, 9));
    mStorage.SetString("long", "01020304");
    EXPECT_FALSE(mStorage.GetBinary("long", bytes, 7));
    EXPECT_THAT(bytes, ElementsAre(7, 7, 7));
}

TEST_F(Storage, SetValueTakesMoreThanTheContentOnlyForANewKey)
{
    CQelValue source("name", 0.5);
    source.SetDefault({"", "usual"});
    mStorage.SetInt("old", 1);
    // The existing key takes only the content and keeps its empty default. The new key takes the
    // default as well, though not the source's name, which shows as empty below.
    mStorage.SetValue("old", source);
    mStorage.SetValue("new", source);
    EXPECT_EQ(mStorage.FindValue("old")->GetDefault().GetText(), "");
    EXPECT_EQ(mStorage.FindValue("new")->ToDebugString().View(),
              R"(Name="" Value="0.5" IsDouble=1 dValue=0.5 | Default="usual" IsDefaultDouble=0 dDefault=0)");
    EXPECT_EQ(mStorage.DetachValueAt(2), nullptr);
}

TEST_F(Storage, ListenersHearOfWritesWithTheVerdict)
{
    Recorder recorder;
    RefusesAll validator;
    mStorage.AddListener(&recorder);
    mStorage.SetValidator(&validator);
    // A refused value is still stored: the next call reads 1 back instead of adding 9, and as it
    // changes nothing it is not reported. The value added by GetOrAddInt is reported as valid
    // although this validator refuses everything.
    mStorage.SetInt("a", 1);
    EXPECT_EQ(mStorage.GetOrAddInt("a", 9), 1);
    mStorage.GetOrAddInt("b", 2);
    ASSERT_TRUE(mStorage.Save(false) && mStorage.Load());
    EXPECT_THAT(recorder.heard, ElementsAre("a=1 invalid: no", "b=2"));
}

TEST_F(Storage, AListenerMayWriteAndLeaveWhileItIsTold)
{
    Recorder writer;
    Recorder leaver;
    // The hook runs again for its own "echo" write. That second GetOrAddInt finds the key present
    // and notifies nobody, which ends the recursion.
    writer.then = [&] { mStorage.GetOrAddInt("echo", 2); };
    leaver.then = [&] { mStorage.RemoveListener(&leaver); };
    mStorage.AddListener(&writer);
    mStorage.AddListener(&leaver);
    // The writer is told first, and its nested write reaches the leaver before "a=1" does. The
    // leaver removes itself there, so the outer round must notice and not call it any more.
    mStorage.SetInt("a", 1);
    EXPECT_THAT(writer.heard, ElementsAre("a=1", "echo=2"));
    EXPECT_THAT(leaver.heard, ElementsAre("echo=2"));
}

TEST_F(Storage, ThreadsShareIt)
{
    const auto fill = [&](const char* prefix) {
        for (int i = 0; i < 150; ++i) {
            // Both threads start at 0, so whichever creates "shared" stores 0. With 150 keys for
            // each prefix that makes 301 entries, and a save may overlap the other thread's
            // writes.
            mStorage.SetInt(prefix + CQelString::ToString(i), mStorage.GetOrAddInt("shared", i));
            if (i % 50 == 0) mStorage.Save(true);
        }
    };
    Testing::OnThreads(2, [&](int thread) { fill(thread == 0 ? "a" : "b"); });
    EXPECT_EQ(mStorage.GetValueCount(), 301U);
}

TEST_F(Storage, SubLevelsNestAndRemoveOnlyTheirOwn)
{
    CQelStorageSubLevel outer(mStorage, "a");
    CQelStorageSubLevel inner(outer, "b");
    inner.SetU32("x", 1);
    outer.SetU32("b", 2);
    // "a.bc.x" and "a.b" both begin with the text "a.b" but lie outside the inner level, whose
    // keys start with "a.b.". Removal has to match the dot too.
    outer.SetU32("bc.x", 3);
    EXPECT_EQ(mStorage.GetU32("A.B.X", 0), 1U);
    inner.RemoveAllValues();
    EXPECT_THAT(Contents(), UnorderedElementsAre("a.b=2", "a.bc.x=3"));
}

TEST_F(Storage, ALevelCopiedIntoItselfIsCopiedOnce)
{
    for (int i = 0; i < 200; ++i)
        mStorage.SetInt("a.k" + CQelString::ToString(i), i);
    // The target lies inside the source level, so the new keys match the source as well. Copying
    // them again would give "a.copy.copy.k0" and more than 400 entries.
    EXPECT_TRUE(CopyStorageValues(mStorage, mStorage, "A", "a.copy"));
    EXPECT_EQ(mStorage.GetValueCount(), 400U);
    EXPECT_EQ(mStorage.GetInt("a.copy.k199", 0), 199);
    // "a.k" is only the start of some key names, not a level with keys below it, so there is
    // nothing to copy.
    EXPECT_FALSE(CopyStorageValues(mStorage, mStorage, "a.k", "b"));
}

TEST_F(Storage, CopiesToAndFromPropertyLists)
{
    mStorage.SetInt("a.x", 1);
    CQelPropertyList list;
    list.Set({"other", 2});
    // On the list side the prefix is plain text with no dot added: "a.x" becomes "bx". On the way
    // back "B" matches without regard to case and is replaced by "c.", and "other" is passed over.
    EXPECT_TRUE(CopyStorageValuesToPropertyList(mStorage, list, "a", "b"));
    EXPECT_EQ(list.GetInt("bx"), 1);
    CopyPropertiesToStorage(mStorage, list, "c.", "B");
    EXPECT_THAT(Contents(), UnorderedElementsAre("a.x=1", "c.x=1"));
}

} // namespace

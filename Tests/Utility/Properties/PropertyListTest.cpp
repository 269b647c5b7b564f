/*
 * Tests lists of named properties: merging by strength, checksums, the XML form and the filling of
 * templates from a list. Names are matched without regard to case throughout. Malformed XML
 * throws, while well-formed XML with an unexpected tag yields no list and an error with its
 * position. For templates the fixture is itself the resolver, so it sees which names are asked
 * for.
 */
#include "CQelPropertyList.h"

#include "CQelError.h"
#include "CQelXMLFile.h"
#include "QelTesting.h"

namespace {

CQelValue Property(const char* name, const char* text, bool weak = false)
{
    CQelValue property(name, text);
    property.SetWeak(weak);
    return property;
}

std::unique_ptr<CQelPropertyList> ReadList(const CQelString& body, std::unique_ptr<CQelError>& error)
{
    CQelXMLFile xml;
    xml.Open("<list>\n" + body + "</list>", CQelXMLFile::Source::Text);
    xml.NextTag();
    return CQelPropertyList::CreateFromXML(xml, error);
}

TEST(PropertyList, StrengthDecidesAMerge)
{
    struct Row {
        bool presentIsWeak, incomingIsWeak, override, replaced;
    };
    // Between equals, both strong or both weak, the override flag decides. Otherwise the strong
    // property wins, whatever the flag says.
    for (const Row row : {Row{false, false, false, false},
                          {false, false, true, true},
                          {false, true, true, false},
                          {true, false, false, true},
                          {true, true, false, false},
                          {true, true, true, true}}) {
        CQelPropertyList list;
        CQelPropertyList other;
        list.Set(Property("a", "old", row.presentIsWeak));
        other.Set(Property("A", "new", row.incomingIsWeak));
        other.Set(Property("b", "extra", true));
        // Changes properties the list already has and adds none, so b stays missing until a Merge
        // lets it in.
        list.UpdateFrom(other, row.override);
        EXPECT_EQ(list.GetString("a").View(), row.replaced ? "new" : "old");
        EXPECT_EQ(list.GetString("b"), "");
        list.Merge(other, false, "B", true);
        EXPECT_EQ(list.GetString("b"), "");
        list.Merge(other, false, "", true);
        EXPECT_EQ(list.GetString("b"), "extra");
    }
}

TEST(PropertyList, TwoListsMergeIntoEachOtherAtOnce)
{
    CQelPropertyList lists[2];
    lists[0].Set({"a", 1});
    lists[1].Set({"b", 2});
    // The two threads need both lists in opposite roles, so locking them one after the other in
    // argument order could leave each thread waiting for the other.
    const auto merge = [&](int into) {
        for (int i = 0; i < 2000; ++i) {
            lists[into].Merge(lists[1 - into], true);
            lists[into].UpdateFrom(lists[1 - into], true);
        }
    };
    Testing::OnThreads(2, merge);
    EXPECT_EQ(lists[0].GetInt("b"), 2);
    EXPECT_EQ(lists[0].GetChecksum(), lists[1].GetChecksum());
}

TEST(PropertyList, TheChecksumFollowsEveryChangeUnderItsPrefix)
{
    CQelPropertyList list;
    list.Set({"a", "bc"});
    list.Set({"z", "other"});
    EXPECT_EQ(list.GetChecksum("A"), 0xCADBBE3D); // of "abc"
    EXPECT_NE(list.GetChecksum(), 0xCADBBE3D);
    // An empty value still has its name in the list, so it has to be removed before the old
    // checksum returns.
    list.Set({"z", ""});
    list.RemoveEmptyValues();
    EXPECT_EQ(list.GetChecksum(), 0xCADBBE3D);
    list.Remove("A");
    EXPECT_EQ(list.GetChecksum(), 0xFFFFFFFF);
}

TEST(PropertyList, SurvivesItsXMLForm)
{
    CQelPropertyList list;
    list.Set({"a&b", "say \"<hi>\"\n"});
    // Takes the beginning of a name: "A" makes "a&b" weak.
    list.SetWeak("A");
    CQelString xml;
    list.WriteXML(xml, 1);
    EXPECT_EQ(xml.View(),
              " <property>\n   <name>\"a&amp;b\"</name>\n   <value>\"say &quot;&lt;hi&gt;&quot;\n\"</value>\n"
              "   <weak>\"1\"</weak>\n </property>\n");

    std::unique_ptr<CQelError> error;
    // The added property has no value and is dropped on reading, so the second text equals the
    // first.
    const auto read = ReadList(xml + "<PROPERTY><Name>no value</Name></PROPERTY>", error);
    ASSERT_TRUE(read);
    CQelString again;
    read->WriteXML(again, 1);
    EXPECT_EQ(again.View(), xml.View());
}

TEST(PropertyList, AnUnknownTagIsAnErrorWithItsPosition)
{
    std::unique_ptr<CQelError> error;
    EXPECT_FALSE(ReadList("<property>\n<odd></odd></property>", error));
    EXPECT_EQ(error->GetMessage(), "Unknown tag in property definition");
    EXPECT_EQ(std::pair(error->GetLine(), error->GetColumn()), std::pair(3U, 5U));
    EXPECT_FALSE(ReadList("<odd></odd>", error));
    EXPECT_EQ(error->GetMessage(), "Unknown tag in property list definition");
    EXPECT_THROW(ReadList("<property>", error), CQelXMLParseError);
}

class Templates : public testing::Test, public IQelTemplateResolver {
protected:
    Templates()
    {
        mList.Set({"Src.FrameNumber", 5});
        mList.Set({"Src.TimeCode", "00:00:02:00"});
        mList.Set({"TimeLine.Position", 30});
        mList.Set({"Internal.Secret", "x"});
    }

    void Resolve(const CQelString& name, CQelString& value) override
    {
        // Records each name it is asked for, in order, and supplies a value for one of them alone.
        mResolved += name + ";";
        if (name == "Custom") value = "mine";
    }

    std::string Expanded(CQelString text)
    {
        mResolved.Clear();
        CQelPropertyList::ExpandTemplate(*this, text, mList, 25);
        return text.GetText();
    }

    CQelPropertyList mList;
    CQelString mResolved;
};

TEST_F(Templates, ExpandsPlaceholders)
{
    // Each row holds the text, its expansion and the names the resolver was asked for. The list is
    // filled in the constructor and the frame rate is 25. Position 30 is therefore 1 second and 5
    // frames, and two seconds are 50 frames, or 51 with the offset. A frame number of 5 - 6 wraps
    // to an unsigned 32-bit value, while the time code made from it gets a minus sign. {__all}
    // adds derived values and leaves out Internal.Secret.
    const char* const rows[][3] = {
        {"Frame {src.framenumber+10}!", "Frame 15!", "Src.FrameNumber;"},
        {"{ Src.FrameNumber - 6 }", "4294967295", "Src.FrameNumber;"},
        {"a{Src.FrameNumberX}b", "ab", ""},
        {"{Src.FrameNumberPadded.14}{TimeLine.PositionPadded.1}", "000530",
         "Src.FrameNumberPadded.;TimeLine.PositionPadded.;"},
        {"{TimeLine.TimeCode}", "00:00:01:05", "TimeLine.Position;"},
        {"{Src.TimeCodeFromFrameNo-6}", "-00:00:00:01", "Src.TimeCodeFromFrameNo;"},
        {"{Src.TimeCodeFrames+1} {Src.TimeCode}", "51 00:00:02:00", "Src.TimeCodeFrames;Src.TimeCode;"},
        {"{timeline.framerate}", "25", "timeline.framerate;"},
        {"a{{Custom}}b{Missing}c{Custom", "aminebcmine", "Custom;Missing;Custom;"},
        {"a{", "a!! Missing } !!", ""},
        {"{__all}",
         "Src.FrameNumber: 5\nSrc.TimeCode: 00:00:02:00\nSrc.TimeCodeFrames: 50\n"
         "Src.TimeCodeFromFrameIndex: 00:00:00:00\nSrc.TimeCodeFromFrameNo: 00:00:00:05\nTimeLine.FrameRate: "
         "25\n"
         "TimeLine.Position: 30\nTimeLine.TimeCode: 00:00:01:05\n",
         "__all;"},
    };
    for (const auto& [text, expanded, resolved] : rows) {
        EXPECT_EQ(Expanded(text), expanded);
        EXPECT_EQ(mResolved.View(), resolved) << text;
    }
    CQelString text = "a{b}c{}}";
    CQelPropertyList::RemovePlaceholders(text);
    EXPECT_EQ(text, "ac!! Missing } !!");
}

TEST_F(Templates, ExpandsTheClock)
{
    EXPECT_THAT(
        Expanded("{General.RenderStartDateYear}-{General.RenderStartDateMonth}-{General.RenderStartDateDay} "
                 "{General.RenderStartTime24hrs}"),
        testing::MatchesRegex("2[0-9]{3}-[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9]"));
    // The resolver is asked once for each of the four placeholders, with an empty name, and the
    // clock's values still come through.
    EXPECT_EQ(mResolved, ";;;;");
}

} // namespace

/*
 * Opens files and texts with the XML reader and compares what it reports with what the text should
 * give. Transcript folds a whole run into one string, so a row of tags, or a fault with its
 * position, takes a single comparison. The test of skipping drives the reader by hand instead,
 * because SkipElement has to be called between tags.
 */
#include "CQelXMLFile.h"

#include "Files.h"
#include "QelLimits.h"

#include <gtest/gtest.h>

namespace {

using Source = CQelXMLFile::Source;
using Tag = CQelXMLFile::Tag;

// Every tag and value in a row, ending with the error if there is one.
std::string Transcript(CQelXMLFile& xml)
{
    CQelString seen;
    try {
        for (Tag tag{}; (tag = xml.NextTag()) != Tag::EndOfText;)
            seen += tag == Tag::Start ? xml.GetTag() + "=" + xml.GetValue() + ";"
                                      : "back in " + xml.GetTag() + ";";
    } catch (const CQelXMLParseError& error) {
        // The message replaces the tags seen before it, so a faulty text compares equal to its
        // error alone.
        seen = error.GetText();
    }
    return seen.GetText();
}

TEST(XMLFile, ReadsAFile)
{
    const Testing::ScratchFolder folder;
    const auto path = folder / "資料.xml";
    // End tags match in any case. The plain value loses the blanks at both ends, the quoted one
    // keeps its space and newline. An end tag reports the element it returns to, hence the empty
    // name after the last.
    Testing::WriteText(
        path, "<?xml version=\"1.0\" ?>\n<!-- note -->\n<a>\n <b>  x y \t</B><c>\" <1>\n2\"</c>\n</A>\n");
    CQelXMLFile xml;
    ASSERT_TRUE(xml.Open(path.c_str(), Source::File));
    EXPECT_EQ(xml.GetFileName(), path.c_str());
    EXPECT_EQ(Transcript(xml), "a=;b=x y;back in a;c= <1>\n2;back in a;back in ;");

    // The failed opening also drops the file read before, so the next NextTag throws.
    Testing::WriteText(path, "");
    EXPECT_FALSE(xml.Open(path.c_str(), Source::File));
    EXPECT_EQ(Transcript(xml), "XML file is not open.\nLine: 0 Column: 0");
}

// One reader serves all rows, so each also shows that opening forgets the elements left open.
TEST(XMLFile, NamesEachFaultAndItsPosition)
{
    const std::pair<const char*, const char*> rows[] = {
        {"<a><b>", "Unexpected end of file while looking for '<'\nLine: 1 Column: 6"},
        {"<a>x</a><b> \t", "Unexpected end of file while looking for '<'\nLine: 1 Column: 13"},
        {"</b>", "Unexpected end tag at root level: </b>\nLine: 1 Column: 4"},
        {"<a>\n\n</b>", "Unexpected end tag at root level: </b>\nLine: 3 Column: 4"},
        {"<!-- a > b -->", "Expected <\nLine: 1 Column: 9"},
        {"<a", "Unexpected end of file while looking for >\nLine: 1 Column: 2"},
        {"<a>\"\r\n\r\n\n\r\"<b c>", "Whitespace unexpected in < > brackets.\nLine: 4 Column: 3"},
        {"<a\n>", "Newline unexpected in < > brackets.\nLine: 1 Column: 2"},
        {"<a>\"x", "Unexpected end of file while looking for '\"'\nLine: 1 Column: 5"},
        {"<a>x", "Unexpected end of file while looking for '<'\nLine: 1 Column: 4"},
        {"<a>x\ny</a>",
         "Unexpected newline in value. Use \" \" to enclose values with newlines.\nLine: 1 Column: 4"},
        {"<!-- never closed", ""},
    };
    CQelXMLFile xml;
    for (const auto& [text, error] : rows) {
        xml.Open(text, Source::Text);
        EXPECT_EQ(Transcript(xml), error) << text;
    }
}

// Each element left open is held until it ends, so a deep text would take far more memory than bytes.
TEST(XMLFile, RefusesElementsNestedBeyondItsLimit)
{
    const auto nested = [](uint32_t depth, uint32_t closed) {
        std::string text;
        for (uint32_t i = 0; i < depth; ++i)
            text += "<e>";
        for (uint32_t i = 0; i < closed; ++i)
            text += "</e>";
        return CQelString(text);
    };
    CQelXMLFile xml;
    xml.Open(nested(QelLimits::kXMLNesting, QelLimits::kXMLNesting), Source::Text);
    xml.NextTag();
    EXPECT_TRUE(xml.SkipElement());
    EXPECT_TRUE(xml.CheckEndOfFile());

    // Each start tag has three characters, so column 771 ends the 257th, the first one beyond the
    // limit. The million open elements fail at the same place.
    const std::string tooDeep = "Elements are nested too deeply: <e>\nLine: 1 Column: 771";
    xml.Open(nested(QelLimits::kXMLNesting + 1, QelLimits::kXMLNesting + 1), Source::Text);
    EXPECT_EQ(Transcript(xml), tooDeep);
    xml.Open(nested(1'000'000, 0), Source::Text);
    EXPECT_EQ(Transcript(xml), tooDeep);
}

TEST(XMLFile, SkipsWholeElementsAndHashesTags)
{
    CQelXMLFile xml;
    // The inner a shares its name with the outer one, so skipping must not stop at the first
    // matching end tag.
    xml.Open("<a><a>1</a><b></b></a><Weak>1</Weak>", Source::Text);
    xml.NextTag();
    EXPECT_EQ(xml.GetTagHash(), CQelString("a").GetHashNoCase());
    EXPECT_TRUE(xml.SkipElement());
    xml.NextTag();
    EXPECT_EQ(xml.GetTagHash(), 0xF65CBE8F);
    EXPECT_TRUE(xml.SkipElement());
    EXPECT_FALSE(xml.SkipElement());
    EXPECT_TRUE(xml.IsEndOfText());
}

} // namespace

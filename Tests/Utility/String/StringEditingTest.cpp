/*
 * Checks how CQelString keeps its buffer, length and terminator in step while text is edited. The
 * cases centre on growth, arguments that point into the string itself, extreme counts and strings
 * emptied by a move. Each test builds its own strings, and later steps in a test often work on
 * what earlier ones left.
 */
#include "CQelString.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(StringEditing, GrowsByHalfAndNeverToLessThan32)
{
    struct Row {
        uint32_t reserve, appended, capacity;
    };
    // A reserve of n gives a capacity of n + 1 for the terminator. Growth takes the largest of the
    // need, one and a half times the old capacity, and 32: 33 becomes 49, 10 becomes 32, and 201
    // is needed outright.
    for (const Row row : {Row{32, 32, 33}, {32, 40, 49}, {99, 100, 150}, {9, 11, 32}, {9, 200, 201}}) {
        CQelString text(row.reserve);
        text += CQelString('x', row.appended);
        EXPECT_EQ(text.GetCapacity(), row.capacity) << row.reserve << " + " << row.appended;
    }
}

TEST(StringEditing, CopyingStopsAtANulAndNullIsEmpty)
{
    CQelString text = "x";
    text.Append("abc", 10);
    text.Append(nullptr);
    text.Append(std::string_view("d\0e", 3));
    text.Append("fgh", CQelString::kAll - 1);
    EXPECT_EQ(text, "xabcdfgh");
    // The replaced character sits at index 3, so the text now ends there.
    text.ReplaceChar('c', '\0');
    EXPECT_EQ(text.GetLength(), 3U);
    text.Assign(nullptr);
    EXPECT_EQ(text + nullptr, "");
    EXPECT_TRUE(text == nullptr);
}

TEST(StringEditing, TakesItsOwnTextWhenItGrowsOrCompacts)
{
    CQelString text = "0123456789";
    std::string expected = "0123456789";
    for (int round = 0; round < 8; ++round) {
        text += text;
        expected += expected;
    }
    EXPECT_EQ(text.View(), expected);
    text.Format("%s|%s", text.GetText(), text.GetText());
    EXPECT_EQ(text.View(), expected + "|" + expected);

    CQelString compacted = "-----abcdef";
    compacted.DeleteLeft(5);
    // The joined text fits the 12 bytes only once it moves back to the front of the buffer. That
    // shifts the source too, so its position must be carried along.
    compacted.Append(compacted.GetText() + 2);
    EXPECT_EQ(compacted, "abcdefcdef");
    EXPECT_EQ(compacted.GetCapacity(), 12U);
    compacted.Assign(compacted.GetText() + 3, 4);
    EXPECT_EQ(compacted, "defc");
}

TEST(StringEditing, CountsNearTheLimitDoNotWrap)
{
    CQelString text = "abcdef";
    EXPECT_EQ(text.Mid(4), "ef");
    EXPECT_EQ(text.Mid(6, 2), "");
    // Start plus count would wrap round here, so the start has to be checked by itself.
    EXPECT_EQ(text.Mid(CQelString::kAll, 2), "");
    EXPECT_EQ(text.Right(10), "abcdef");
    EXPECT_THROW(text.GetBuffer(CQelString::kAll), std::bad_alloc);

    const char* start = text.GetText();
    text.DeleteLeft(3);
    EXPECT_EQ(text.GetText(), start + 3);
    text.DeleteRight(1);
    EXPECT_EQ(text, "de");
    text.DeleteRight(7);
    EXPECT_EQ(text, "");
}

TEST(StringEditing, AMovedFromStringCanBeUsedAgain)
{
    CQelString text = "gone";
    const CQelString taken = std::move(text);
    text.Trim();
    text.MakeUpper();
    std::strcpy(text.GetBuffer(5), "back");
    // strcpy writes past the string's own bookkeeping, so the length must be read again from the
    // terminator.
    text.UpdateLength();
    EXPECT_EQ(text + taken, "backgone");
}

TEST(StringEditing, CaseTrimmingAndLineEndings)
{
    CQelString text = "hello é";
    text.MatchCase("Ab");
    EXPECT_EQ(text, "Hello é");
    text.MatchCase("a1");
    EXPECT_EQ(text, "hELLO é");
    EXPECT_EQ(CQelString(" \t x \r\n").Trimmed(), "x");
    EXPECT_EQ(CQelString("  ").Trimmed(), "");

    text = "a\nb\rc\r\nd\n\re\n\n";
    text.NormalizeLineEndings(CQelString::LineEndings::CRLF);
    // "\n\r" counts as one line ending, just like "\r\n", while "\n\n" stays two.
    EXPECT_EQ(text, "a\r\nb\r\nc\r\nd\r\ne\r\n\r\n");
    text = "a\r\r\nb\r\r\r";
    text.NormalizeLineEndings(CQelString::LineEndings::UndoubleCR);
    EXPECT_EQ(text, "a\r\nb\r\r");
}

} // namespace

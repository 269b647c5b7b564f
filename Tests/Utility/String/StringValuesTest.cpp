// Numbers, colours, wide text and bytes, to text and back.
#include "CQelString.h"
#include "CQelTime.h"
#include "CQelTimeCode.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// An empty optional marks text that must be refused, so an accepted zero has to be written out as
// 0.
template <class Value>
using ParseTable = std::initializer_list<std::pair<const char*, std::optional<Value>>>;

// Callers name Value explicitly, as it cannot be deduced from a braced table.
template <class Value, class Parse>
void ExpectParsed(Parse parse, ParseTable<Value> rows)
{
    for (const auto& [text, expected] : rows) {
        Value value{};
        const bool accepted = std::invoke(parse, CQelString(text), value);
        EXPECT_EQ(accepted, expected.has_value()) << text;
        // For refused text this expects the initial value, so a parser that returns false must not
        // leave a partial result behind.
        EXPECT_EQ(value, expected.value_or(Value{})) << text;
    }
}

TEST(StringValues, WritesEachTypeInItsStoredForm)
{
    // Colours are written from the lowest byte up, with alpha last and left out when it is 255. In
    // 90061 frames at 25 a second there are 3602 full seconds and 11 frames over. A frame rate of
    // 0 gives zeros instead of a division. XML values are quoted but not escaped, as "a<b" shows.
    const std::pair<CQelString, const char*> rows[] = {
        {CQelString::ToString(2.5, 5), "2.5"},
        {CQelString::ToString(0.0, 5, true), "0"},
        {CQelString::ToString(100.0, 0), "100"},
        {CQelString::ToString(-0.5, 3), "-0.5"},
        {CQelString::ToString(0.25, 3, true, false), ".250"},
        {CQelString::ToString(QelColor{0x7F010203}), "3,2,1,127"},
        {CQelString::ToString(QelColor{0xFF010203}), "3,2,1"},
        {CQelString::ToString(QelFloat4{1, 0.5F, 0, 2}), "1, 0.5, 0, 2"},
        {CQelString::ToString(QelDouble3{1e10, 0.5, -1}), "1e+10,0.5,-1"},
        {CQelString::ToString(CQelTime(86400)), "1970-01-02 00:00:00"},
        {CQelString::MakeTimeCodeText(25, 90061), "01:00:02:11"},
        {CQelString::MakeTimeCodeText(29.97, 30), "00:00:01:01"},
        {CQelString::MakeTimeCodeText(0, 30), "00:00:00:00"},
        {CQelString::MakeXMLValueLine("Gain", 2, "a<b"), "  <Gain>\"a<b\"</Gain>\n"},
        {CQelString::MakeXMLValueLine("Gain", 0, 0.5, 3, true), "<Gain>\".5\"</Gain>\n"},
        {CQelString::MakeXMLValueLine("On", 0, true), "<On>\"1\"</On>\n"},
        {CQelString::MakeXMLValueLine("In", 0, CQelTimeCode(1, 2, 3, 4, 25)), "<In>\"01:02:03:04\"</In>\n"},
    };
    for (const auto& [written, expected] : rows)
        EXPECT_EQ(written.View(), expected);
}

TEST(StringValues, NumbersKeepTheirRangesOnEveryPlatform)
{
    // Blanks may lead but not trail, and a value out of range is refused rather than cut down.
    ExpectParsed<uint8_t>([](auto text, auto& out) { return text.ToU8(out); },
                          {{" 7", 7}, {"7 ", {}}, {"256", {}}, {"-1", {}}, {"", {}}});
    // A small negative number wraps, but one too large for 32 bits ends at the maximum. A 64-bit
    // unsigned long cut to 32 bits would turn 4294967297 into 1, so the range needs its own check.
    ExpectParsed<uint32_t>([](auto text, auto& out) { return text.ToU32(out); },
                           {{"-2", 0xFFFFFFFE}, {"4294967297", 0xFFFFFFFF}, {"-4294967297", 0xFFFFFFFF}});
    // Overflow is first clamped to the type's range and then held against the limits, so
    // -9999999999 passes as INT32_MIN. The upper limit of 10 is itself allowed, and 11 is refused.
    ExpectParsed<int32_t>([](auto text, auto& out) { return text.ToInt(out, INT32_MIN, 10); },
                          {{"-9999999999", INT32_MIN}, {"+10", 10}, {"11", {}}, {"1abc", {}}});
    // Unlike the narrower types, this takes the leading digits and ignores the rest. Text without
    // digits is accepted as 0.
    ExpectParsed<uint64_t>(
        [](auto text, auto& out) { return text.ToU64(out); },
        {{"12abc", 12}, {"abc", 0}, {"-1", UINT64_MAX}, {"18446744073709551614", UINT64_MAX - 1}});
    ExpectParsed<int64_t>([](auto text, auto& out) { return text.ToI64(out, INT64_MIN, 20); },
                          {{"12abc", 12}, {"21", {}}, {"-99999999999999999999", INT64_MIN}});
    // Overflow to infinity and "nan" are refused, so an accepted value is finite.
    ExpectParsed<double>([](auto text, auto& out) { return text.ToDouble(out); },
                         {{"-1e3", -1000}, {"1e999", {}}, {"nan", {}}, {"1x", {}}});
    ExpectParsed<bool>(&CQelString::ToBool, {{"YES", true}, {"Off", false}, {"2", {}}, {" 1", {}}});
    ExpectParsed<CQelTime>(&CQelString::ToTime, {{"1970-01-01 00:01:00", CQelTime(60)}, {"1970-13-01", {}}});
}

TEST(StringValues, ReadsEveryFormOfColour)
{
    // Copies the colour out even when it was refused, so the refused rows also require a new
    // QelColor to pack to 0 and to stay untouched.
    const auto packed = [](const CQelString& text, uint32_t& out) {
        QelColor color;
        const bool accepted = text.ToColor(color);
        out = color.packed;
        return accepted;
    };
    // Red is the lowest byte. In a list, a decimal point or exponent marks a fraction: 1 stays 1
    // but 1.0 becomes 255, and 0.5 is cut to 127. Without commas, "12" is read as hexadecimal red
    // with full alpha, but "123" as a decimal packed value, leaving alpha at 0. Of two shade words
    // the later wins, so "dark light blue" is light blue.
    ExpectParsed<uint32_t>(packed, {{"255,0,0", 0xFF0000FF},
                                    {"0.5, 0.5,0.5 ,0.5,x", 0x7F7F7F7F},
                                    {"1,1.0,1e300", 0xFFFFFF01},
                                    {"300,-1,-0.5", 0xFFFFFFFF},
                                    {"0xff,0X80,0", 0xFF0080FF},
                                    {"0xf,0,0", {}},
                                    {"FF000080", 0x800000FF},
                                    {"FF00FF00FF", 0xFF000000},
                                    {"12", 0xFF000012},
                                    {"123", 123},
                                    {"Dark Red", 0xFF000080},
                                    {"dark light blue", 0xFFFF8080},
                                    {"dark transparent green", 0x80008000},
                                    {"light medium cyan", 0xFFFFFF00},
                                    {"purple", {}},
                                    {" ", {}}});
}

TEST(StringValues, ReadsVectorsAndAddresses)
{
    // One number fills the first three components with 1 as the fourth, and a second number sets
    // the fourth. A blank fourth part counts as absent, but a blank second part is refused.
    ExpectParsed<QelFloat4>(&CQelString::ToFloat4, {{" 0.5 ", QelFloat4{0.5F, 0.5F, 0.5F, 1}},
                                                    {"0.5, 0.25", QelFloat4{0.5F, 0.5F, 0.5F, 0.25F}},
                                                    {"1,0,2", QelFloat4{1, 0, 2, 1}},
                                                    {"1,0,2,0.5", QelFloat4{1, 0, 2, 0.5F}},
                                                    {"1,0,2, ", QelFloat4{1, 0, 2, 1}},
                                                    {"1,", {}},
                                                    {"1,0,x", {}},
                                                    {"1,2,3,4,5", {}}});
    ExpectParsed<QelDouble3>(&CQelString::ToDouble3, {{"1,2.5,3", QelDouble3{1, 2.5, 3}}, {"1,2", {}}});
    // Runs of dots and blanks separate as one, and parts after the fourth are ignored. A part may
    // have at most three digits, so 0004 fails despite its small value.
    ExpectParsed<QelIPv4>(
        [](auto text, auto& out) { return text.ToIPv4(&out); },
        {{"1..2. 3.4.5", QelIPv4{1, 2, 3, 4}}, {"1.2.3", {}}, {"1.2.3.256", {}}, {"1.2.3.0004", {}}});

    QelRect rect{5, 6, 7, 8};
    EXPECT_FALSE(CQelString("1,2,x,4").ToRect(rect));
    // A refused rectangle keeps the parts read before the fault: 1 and 2 are new, 7 and 8 are old,
    // and the 4 after the fault is not used.
    EXPECT_EQ(rect, (QelRect{1, 2, 7, 8}));
    CQelString address = " 010.0.0.7 ";
    address.SetIPv4();
    // Leading zeros do not mean octal: 010 is ten.
    EXPECT_EQ(address, "10.0.0.7");
}

TEST(StringValues, WideTextGoesBothWays)
{
    const CQelString text = "Aé€😀B";
    EXPECT_EQ(text.ToUTF16(), u"Aé€😀B");
    EXPECT_EQ(text.ToUTF32(), U"Aé€😀B");
    EXPECT_EQ(CQelString::FromUTF16(u"Aé€😀B"), text);
    CQelString back;
    // The count of 7 takes in the five characters and the two extreme values but not the "!".
    // 0x7FFFFFFF fills the old six-byte form from FD to the fifth BF, and 0x80000000, one beyond
    // its range, leaves the single byte BD.
    back.AssignUTF32(U"Aé€😀B\x7FFFFFFF\x80000000!", 7);
    EXPECT_EQ(back, text + "\xFD\xBF\xBF\xBF\xBF\xBF\xBD");
}

TEST(StringValues, MalformedTextEndsAtItsFault)
{
    CQelString text;
    text.AssignUTF16(u"A😀", 2); // the low surrogate lies beyond the count
    EXPECT_EQ(text, "A");
    // A high surrogate with no partner ends the text, and the valid Z after it is lost too.
    text.AssignUTF16(u"A\xD800Z");
    EXPECT_EQ(text, "A");
    // The faults are a stray continuation byte, a sequence cut short and a five-byte form. Reading
    // stops at each rather than skipping it.
    for (const char* broken : {"é\x80Z", "é\xE2\x82", "é\xF8\x88\x80\x80\x80Z"})
        EXPECT_EQ(CQelString(broken).ToUTF16(), u"é");
}

TEST(StringValues, BytesSurviveBothForms)
{
    CQelString text;
    text.SetBinary(std::array<uint8_t, 3>{1, 2, 3}, CQelString::BinaryForm::SixBit);
    // Three bytes are 24 bits and so make four characters of six bits, after the X that marks this
    // form.
    EXPECT_EQ(text, "X-6k+");
    text.SetBinary(std::array<uint8_t, 2>{0x0A, 0xF1});
    EXPECT_EQ(text, "0AF1");

    for (const auto form : {CQelString::BinaryForm::Hexadecimal, CQelString::BinaryForm::SixBit}) {
        // Runs through lengths 1 to 8, so the six-bit form meets full groups of three bytes as
        // well as one and two left over.
        for (std::vector<uint8_t> bytes{0xFF}; bytes.size() < 9;
             bytes.push_back(uint8_t(bytes.back() * 37 + 11))) {
            text.SetBinary(bytes, form);
            std::vector<uint8_t> back(text.GetBinarySize());
            // One byte too few must be refused. GetBinarySize gives the exact size the next call
            // needs.
            EXPECT_FALSE(text.GetBinary(std::span(back).subspan(1)));
            EXPECT_TRUE(text.GetBinary(back));
            EXPECT_EQ(back, bytes);
        }
    }
    // A size of 0 means the text is in neither form: the X alone, five characters after it where
    // one is left over, an odd number of hexadecimal digits, or characters outside the set.
    for (const char* other : {"", "X", "Xabcde", "ABC", "0g", "\xB0\xB1"})
        EXPECT_EQ(CQelString(other).GetBinarySize(), 0U) << other;
}

TEST(StringValues, XMLEscapesGoOneLevelDeep)
{
    // Double quotes are escaped but apostrophes are not.
    EXPECT_EQ(CQelString::XMLEscape("<'a' & \"b\">"), "&lt;'a' &amp; &quot;b&quot;&gt;");
    // The "&" that comes out of "&amp;" is not read again, so "&amp;lt;" yields "&lt;" and not
    // "<". Unknown names, numeric references and a lone "&" pass through unchanged.
    EXPECT_EQ(CQelString("&amp;lt; &quot;&gt; &unknown; &#65; &").XMLUnescape(),
              "&lt; \"> &unknown; &#65; &");
}

} // namespace

/*
 * Writes the seeds for the text formats by hand: dictionaries and XML settings. The dictionary is
 * given once as plain bytes and again in each wide encoding, while the settings come as several
 * short documents.
 */
#include "BoxBuilder.h"
#include "Seeds.h"

namespace Fuzz {

using namespace Testing;

namespace {

// With a byte-order mark.
Bytes Widened(std::string_view ascii, size_t unitSize, bool bigEndian)
{
    Bytes bytes;
    // Copying char by char into UTF-16 is right only for ASCII, which is all that the dictionary
    // text holds.
    for (const char16_t character : u"\uFEFF" + std::u16string(ascii.begin(), ascii.end())) {
        // Builds the unit in big-endian order, with zeros in front: `A` in four bytes is 00 00 00
        // 41, and reversed it is 41 00 00 00.
        const Bytes unit = Concat({Zeros(unitSize - sizeof(character)), Be16(character)});
        bytes = Concat({bytes, bigEndian ? unit : Bytes(unit.rbegin(), unit.rend())});
    }
    return bytes;
}

} // namespace

Seeds DictionarySeeds()
{
    constexpr std::string_view kText = R"("$$$/A=one \"$$$/B=b\" \x41\t\n"
$$$/B=two "$$$/C=c" "$$$/A=a"
$$$/C=100%% "$$$/D=d"
$$$/Format=%d von %s
)";
    Seeds seeds{TextBytes(kText)};
    // Two unit sizes in two byte orders add four seeds to the plain one.
    for (const size_t unitSize : {sizeof(char16_t), sizeof(char32_t)})
        for (const bool bigEndian : {false, true})
            seeds.push_back(Widened(kText, unitSize, bigEndian));
    return seeds;
}

Seeds SettingsSeeds()
{
    return {TextBytes(R"(<?xml version="1.0" ?>
<values>
  <numbers><u8>"255"</u8><int>"-2147483648"</int><hex>0x1F</hex><double>"-1.23457e3"</double></numbers>
  <bool>"true"</bool>
  <point>"-1,2"</point>
  <rect>"1,2,3,-4"</rect>
  <text>" <é> & </text> "</text>
</values>)"),
            TextBytes(R"(<values><time>"01;02;03;04 @ 29.97"</time><plain>1:00:00:00</plain></values>)"),
            TextBytes(R"(<values><a10>"00ABFF"</a10><a9>"#80010203"</a9><a>""</a></values>)"),
            TextBytes("<!-- c --><values>\r\n<object><a.b>1</a.b></object></VALUES><other>x</other>")};
}

} // namespace Fuzz

// The pull reader of XML, tag by tag and element by element.

#include "CQelXMLFile.h"
#include "FuzzTarget.h"

namespace {

void ReadToEnd(std::string_view text, bool skipElements)
{
    using enum CQelXMLFile::Tag;
    CQelXMLFile file;
    file.Open(text, CQelXMLFile::Source::Text);
    int64_t depth = 0;
    try {
        for (auto tag = file.NextTag(); tag != EndOfText; tag = file.NextTag()) {
            file.GetTagHash();
            depth += tag == Start ? 1 : -1;
            // A skipped element's end tag isn't returned, so its start is taken back at once. In
            // <a><b></b></a> the depth goes 1, 2, back to 1, then 0. The root is never skipped, or
            // nothing would be left to read.
            if (tag == Start && skipElements && depth > 1 && file.SkipElement()) --depth;
            Fuzz::Require(depth >= 0, "no element ends that hasn't started");
        }
        Fuzz::Require(depth == 0, "a text that reads to its end has closed all elements");
    } catch (const CQelXMLParseError& error) {
        // A text of n bytes has at most n line breaks, hence n + 1 lines.
        Fuzz::Require(!error.GetText().IsEmpty() && error.line <= text.size() + 1, "a fault has a place");
    }
}

} // namespace

void Fuzz::TestOneInput(Input input)
{
    ReadToEnd(AsText(input), false);
    ReadToEnd(AsText(input), true);
}

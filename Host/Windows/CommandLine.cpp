/*
 * Splits a Windows command line into words. SplitCommandLine skips the blanks and has TakeWord
 * consume one word at a time from the front of the shared view, with TakeBackslashes handling runs
 * of backslashes.
 */
#include "CommandLine.h"

#include <algorithm>

namespace Windows {
namespace {

constexpr std::u16string_view kWordDividers = u" \t";

// Before a quote, each pair of backslashes stands for one, and one left over makes the quote literal.
void TakeBackslashes(std::u16string_view& line, std::u16string& word)
{
    const size_t count = std::min(line.find_first_not_of(u'\\'), line.size());
    line.remove_prefix(count);
    const bool beforeQuote = line.starts_with(u'"');
    // Three backslashes and a quote give one backslash and a literal quote. With four, two
    // backslashes are written and the quote is left for TakeWord, where it opens or closes a
    // group.
    word.append(beforeQuote ? count / 2 : count, u'\\');
    if (beforeQuote && count % 2 != 0) {
        word += u'"';
        line.remove_prefix(1);
    }
}

std::u16string TakeWord(std::u16string_view& line, bool hasEscapes)
{
    std::u16string word;
    bool quoted = false;
    // An unclosed quote makes the word run to the end of the line.
    while (!line.empty() && (quoted || kWordDividers.find(line.front()) == std::u16string_view::npos)) {
        if (hasEscapes && line.front() == u'\\') {
            TakeBackslashes(line, word);
        } else if (hasEscapes && quoted && line.starts_with(u"\"\"")) {
            // Inside quotes, a doubled quote is one literal quote and the group stays open.
            word += u'"';
            line.remove_prefix(2);
        } else {
            if (line.front() == u'"')
                quoted = !quoted;
            else
                word += line.front();
            line.remove_prefix(1);
        }
    }
    return word;
}

} // namespace

std::vector<std::u16string> SplitCommandLine(std::u16string_view line)
{
    std::vector<std::u16string> words;
    for (size_t start = 0; (start = line.find_first_not_of(kWordDividers)) != std::u16string_view::npos;) {
        line.remove_prefix(start);
        words.push_back(TakeWord(line, !words.empty()));
    }
    return words;
}

} // namespace Windows

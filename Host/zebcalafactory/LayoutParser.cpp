#include "LayoutParser.h"

#include <zebcore/Config.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Host {

namespace {

constexpr int kDeepestNesting = 32;
constexpr std::string_view kBlanks = " \t\r\n";
constexpr std::string_view kWordEnds = " \t\r\n(){}:;,\"/";

class LayoutReader {
public:
    explicit LayoutReader(std::string_view script) : mRest(script) {}

    LayoutElement ReadWhole()
    {
        LayoutElement root = ReadElement(0);
        SkipBlanks();
        if (!mRest.empty()) ThrowLayoutError(mLine, "text after the end of the layout");
        return root;
    }

private:
    LayoutElement ReadElement(int depth)
    {
        if (depth > kDeepestNesting) ThrowLayoutError(mLine, "elements nested too deeply");
        LayoutElement element{ReadWord(), mLine};
        if (Accept('(')) ReadAttributes(element);
        if (Accept(';')) return element;
        Expect('{');
        while (!Accept('}'))
            element.children.push_back(ReadElement(depth + 1));
        return element;
    }

    void ReadAttributes(LayoutElement& element)
    {
        do {
            const std::string name = ReadWord();
            Expect(':');
            if (!element.attributes.emplace(name, ReadValue()).second)
                ThrowLayoutError(mLine, "'" + name + "' is given twice");
        } while (Accept(','));
        Expect(')');
    }

    std::string ReadValue()
    {
        if (!Accept('"')) return ReadWord();
        const std::string_view text = Take(mRest.find_first_of("\"\n"));
        if (!mRest.starts_with('"')) ThrowLayoutError(mLine, "a text without its closing quote");
        Take(1);
        return std::string(text);
    }

    std::string ReadWord()
    {
        SkipBlanks();
        const std::string_view word = Take(mRest.find_first_of(kWordEnds));
        if (word.empty()) ThrowLayoutError(mLine, "a word is missing");
        return std::string(word);
    }

    bool Accept(char mark)
    {
        SkipBlanks();
        return mRest.starts_with(mark) && !Take(1).empty();
    }

    void Expect(char mark)
    {
        if (!Accept(mark)) ThrowLayoutError(mLine, std::string("'") + mark + "' is missing");
    }

    void SkipBlanks()
    {
        Take(mRest.find_first_not_of(kBlanks));
        while (mRest.starts_with("//")) {
            Take(mRest.find('\n'));
            Take(mRest.find_first_not_of(kBlanks));
        }
    }

    std::string_view Take(size_t count)
    {
        const std::string_view taken = mRest.substr(0, count);
        mRest.remove_prefix(taken.size());
        mLine += static_cast<int>(std::ranges::count(taken, '\n'));
        return taken;
    }

    std::string_view mRest;
    int mLine = 1;
};

} // namespace

std::string LayoutElement::Text(std::string_view name) const
{
    const auto found = attributes.find(name);
    return found == attributes.end() ? "" : found->second;
}

double LayoutElement::Number(std::string_view name, double fallback) const
{
    if (!attributes.contains(name)) return fallback;
    const std::string text = Text(name);
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc{} || *end != 0 || !std::isfinite(number))
        ThrowLayoutError(line, "'" + text + "' is not a number");
    return number;
}

void ThrowLayoutError(int line, const std::string& fault)
{
    throw zebcore::config::HostError("layout, line " + std::to_string(line) + ": " + fault);
}

LayoutElement ParseLayout(std::string_view script)
{
    return LayoutReader(script).ReadWhole();
}

} // namespace Host

// More forgiving than CQelXMLFile, since people edit settings by hand: attributes are passed over, and a
// value without quotes may span lines.
#include "QelSettingsFormat.h"

namespace QelSettingsFormat {
namespace {

class SettingsParser {
public:
    SettingsParser(const CQelString& text, const CQelString& rootName, const Factories& factories)
        : mRest(text), mRootPrefix(rootName + "."), mFactories(factories)
    {}

    std::optional<Contents> ParseAll()
    {
        for (SkipFiller(); !mRest.empty(); SkipFiller())
            if (!ParseElement({})) return std::nullopt;
        return std::move(mContents);
    }

private:
    struct Scope {
        CQelString path;
        uint32_t nesting = 0;
        bool insideObject = false;
    };

    bool ParseElement(const Scope& parent)
    {
        const std::string_view name = ParseStartTag(parent.insideObject);
        if (name.empty() || parent.nesting == QelLimits::kSettingsNesting) return false;
        const CQelString path = parent.path.IsEmpty() ? CQelString(name) : parent.path + "." + name;
        const Scope scope{path, parent.nesting + 1, parent.insideObject};

        SkipFiller();
        const bool parsed = mRest.starts_with('<') ? ParseChildren(name, scope) : ParseValue(scope);
        return parsed && ParseEndTag(name);
    }

    // The element's name; empty at a fault.
    std::string_view ParseStartTag(bool insideObject)
    {
        if (!Accept("<")) return {};
        SkipSpace();
        if (mRest.empty() || !StartsName(mRest.front())) return {};
        const auto inName = [&](char c) { return ContinuesName(c) || (insideObject && c == '.'); };
        const std::string_view name(mRest.begin(), std::ranges::find_if_not(mRest, inName));
        return TakeUpTo('>') && Accept(">") ? name : std::string_view();
    }

    bool ParseChildren(std::string_view name, Scope scope)
    {
        IQelXMLObjectFactory* factory = scope.insideObject ? nullptr : mFactories.FindKey(name);
        if (factory) scope.insideObject = true;

        const auto first = mRest.begin();
        for (; mRest.starts_with('<') && !mRest.starts_with("</"); SkipFiller())
            if (!ParseElement(scope)) return false;

        if (const auto key = KeyOf(scope); key && factory)
            mContents.objects.push_back(
                {*key, factory, CQelString(kHeader) + std::string_view(first, mRest.begin())});
        return true;
    }

    bool ParseValue(const Scope& scope)
    {
        const bool quoted = Accept("\"");
        const auto text = TakeUpTo(quoted ? '"' : '<');
        if (!text) return false;
        if (const auto key = KeyOf(scope); key && !scope.insideObject)
            mContents.values.Insert(*key, std::make_unique<CQelValue>(CQelString(), *text));
        Accept("\"");
        SkipSpace();
        return true;
    }

    bool ParseEndTag(std::string_view name)
    {
        if (!Accept("</") || !Accept(name)) return false;
        SkipSpace();
        return Accept(">");
    }

    // Nothing for an element that is not below the root.
    std::optional<CQelString> KeyOf(const Scope& scope) const
    {
        CQelString key = scope.path;
        if (!key.StripPrefix(mRootPrefix, QelCase::Ignore)) return std::nullopt;
        return key;
    }

    bool Accept(std::string_view expected)
    {
        if (!QelCharacters::Equal(mRest.substr(0, expected.size()), expected, QelCase::Ignore)) return false;
        mRest.remove_prefix(expected.size());
        return true;
    }

    // Without such an end the whole text is used up.
    std::optional<std::string_view> TakeUpTo(char end)
    {
        const std::string_view taken = mRest.substr(0, mRest.find(end));
        mRest.remove_prefix(taken.size());
        return mRest.empty() ? std::nullopt : std::optional(taken);
    }

    void SkipSpace()
    {
        mRest.remove_prefix(std::min(mRest.find_first_not_of(QelCharacters::kWhitespace), mRest.size()));
    }

    // White space, comments and declarations.
    void SkipFiller()
    {
        for (SkipSpace(); Accept("<!") || Accept("<?"); SkipSpace())
            if (TakeUpTo('>')) Accept(">");
    }

    std::string_view mRest;
    CQelString mRootPrefix;
    const Factories& mFactories;
    Contents mContents;
};

} // namespace

std::optional<Contents> Parse(const CQelString& text, const CQelString& rootName, const Factories& factories)
{
    return SettingsParser(text, rootName, factories).ParseAll();
}

} // namespace QelSettingsFormat

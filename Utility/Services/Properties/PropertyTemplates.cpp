// CQelPropertyList: text templates and the names that are computed for them.
#include "CQelPropertyList.h"
#include "CQelTime.h"

namespace {

// The names below are shared by the table's rows, the lookups in Expand and the listing, so a
// changed spelling has to hold for all of these.
constexpr const char* kFrameIndexProperty = "Src.FrameIndex";
constexpr const char* kFrameNumberProperty = "Src.FrameNumber";
constexpr const char* kPositionProperty = "TimeLine.Position";
constexpr const char* kTimeCodeProperty = "Src.TimeCode";
constexpr const char* kTimeCodeFramesName = "Src.TimeCodeFrames";
constexpr const char* kFrameRateName = "TimeLine.FrameRate";

enum class Computation {
    Padded,         // the property's text; the name ends with the width
    Number,         // the property's number; the name ends with an offset, as do those below
    TimeCode,       // the property's number as a timecode
    TimeCodeFrames, // the property's timecode as a number
};

struct ComputedName {
    const char* prefix;
    Computation computation;
    const char* property;
    // Defaults to the prefix, which works because prefix is declared, and so initialised, first.
    // The TimeLine.TimeCode row sets it to the position's name, so the resolver gets a timecode
    // under that name.
    const char* resolvedAs = prefix;
};

// The first prefix that fits wins.
constexpr ComputedName kComputedNames[] = {
    {"General.EditNumberPadded.", Computation::Padded, "General.EditNumber"},
    {"Src.FrameIndexPadded.", Computation::Padded, kFrameIndexProperty},
    {"Src.FrameNumberPadded.", Computation::Padded, kFrameNumberProperty},
    {"TimeLine.PositionPadded.", Computation::Padded, kPositionProperty},
    {kTimeCodeFramesName, Computation::TimeCodeFrames, kTimeCodeProperty},
    {"Src.TimeCodeFromFrameIndex", Computation::TimeCode, kFrameIndexProperty},
    {"Src.TimeCodeFromFrameNo", Computation::TimeCode, kFrameNumberProperty},
    {kFrameIndexProperty, Computation::Number, kFrameIndexProperty},
    {kFrameNumberProperty, Computation::Number, kFrameNumberProperty},
    {"TimeLine.TimeCode", Computation::TimeCode, kPositionProperty, kPositionProperty},
    {kPositionProperty, Computation::Number, kPositionProperty},
};

CQelString ZeroPadded(const CQelString& text, uint32_t width)
{
    // The min keeps the unsigned subtraction from wrapping: "42" at width 4 becomes "0042", while
    // "12345" stays as it is.
    return CQelString('0', width - std::min(width, text.GetLength())) + text;
}

CQelString TwoDigits(int32_t number)
{
    return CQelString::Formatted("%02d", number);
}

struct ClockName {
    const char* name;
    CQelString (*read)(const CQelTime& now);
};

// Compared as whole names, so the first row doesn't hide the longer names that begin with it.
constexpr ClockName kClockNames[] = {
    {"General.RenderStartDate", [](const CQelTime& now) { return now.ToLocaleDateString(); }},
    {"General.RenderStartDateYear", [](const CQelTime& now) { return CQelString::ToString(now.GetYear()); }},
    {"General.RenderStartDateMonth", [](const CQelTime& now) { return TwoDigits(now.GetMonth()); }},
    {"General.RenderStartDateDay", [](const CQelTime& now) { return TwoDigits(now.GetDay()); }},
    {"General.RenderStartTime12hrs", [](const CQelTime& now) { return now.ToTimeString(false, true); }},
    {"General.RenderStartTime24hrs", [](const CQelTime& now) { return now.ToTimeString(true, true); }},
};

// Modulo 2^32, like the sums it goes into.
std::optional<uint32_t> ReadFrameOffset(CQelString text)
{
    text.Trim();
    if (text.IsEmpty()) return 0;
    // The sign is taken off separately, which lets blanks follow it: "- 5" is read as 5 and then
    // negated.
    const bool negative = text.StripPrefix("-");
    if (!negative) text.StripPrefix("+");
    int32_t offset = 0;
    if (!text.Trimmed().ToInt(offset)) return std::nullopt;
    return negative ? 0U - static_cast<uint32_t>(offset) : static_cast<uint32_t>(offset);
}

// Moves the text piece by piece from rest to the result. What expand returns goes straight to the
// result and isn't searched again, so braces in a value stay as they are.
template <class Expand>
CQelString ReplacePlaceholders(CQelString rest, Expand expand)
{
    CQelString result;
    // The position counts from the end of the previous placeholder, so it is 0 at the start of the
    // text and right after a closing brace. There "{{x}" keeps its second brace and asks for the
    // name "{x".
    for (uint32_t brace = 0; (brace = rest.Find('{')) != CQelString::kNotFound;) {
        result += rest.Mid(0, brace);
        rest.DeleteLeft(brace + 1);
        // After plain text, a run of opening braces counts as one.
        while (brace > 0 && rest.StripPrefix("{")) {
        }
        CQelString name;
        // What was expanded so far is kept, and the rest of the text gives way to the message.
        if (!rest.ExtractToken("}", name)) return result + "!! Missing } !!";
        result += expand(name.Trimmed());
    }
    return result + rest;
}

struct TemplateValues {
    // Looks in the computed names first, then the clock, the frame rate and the full listing, and
    // last among the plain properties. Every value passes through the resolver, except when
    // Compute returns nothing: that placeholder becomes empty without a call.
    CQelString Expand(const CQelString& name) const
    {
        for (const ComputedName& row : kComputedNames) {
            // "Src.FrameIndexPadded.4" also starts with "Src.FrameIndex", so the longer prefix has
            // to stand earlier in the table; otherwise "Padded.4" would be taken for an offset.
            if (!name.StartsWith(row.prefix, QelCase::Ignore)) continue;
            const auto value = Compute(row, name.View().substr(std::string_view(row.prefix).size()));
            return value ? Resolved(row.resolvedAs, *value) : CQelString();
        }
        for (const ClockName& row : kClockNames)
            if (name.EqualsNoCase(row.name)) return Resolved({}, row.read(CQelTime::Now()));
        if (name.EqualsNoCase(kFrameRateName)) return Resolved(name, CQelTimeCode::FormatRate(fps));
        return Resolved(name, name.EqualsNoCase("__All") ? ListAll() : properties.GetString(name));
    }

    CQelString Resolved(const CQelString& name, CQelString value) const
    {
        resolver.Resolve(name, value);
        return value;
    }

    // Nothing when the rest of the name should be an offset and isn't.
    std::optional<CQelString> Compute(const ComputedName& row, const CQelString& rest) const
    {
        const CQelString text = properties.GetString(row.property);
        // The width is one digit, the last character of the name: with edit number 42,
        // "General.EditNumberPadded.4" gives "0042".
        if (row.computation == Computation::Padded) return ZeroPadded(text, rest.Right(1).ToU32OrZero());
        const bool fromTimeCode = row.computation == Computation::TimeCodeFrames;
        // An empty text is still a value, so the resolver is asked, whereas std::nullopt skips it.
        // Without this check an absent timecode would go to the parser.
        if (fromTimeCode && text.IsEmpty()) return CQelString();

        const auto offset = ReadFrameOffset(rest);
        if (!offset) return std::nullopt;
        const int32_t base =
            fromTimeCode ? CQelTimeCode::ParseFormatString(text, fps, false).ToFrames() : text.ToIntOrZero();
        // Unsigned sums wrap where signed ones would be undefined. Base 10 with "-3" is 10 +
        // 4294967293, which wraps to 7.
        const uint32_t frames = static_cast<uint32_t>(base) + *offset;
        if (row.computation != Computation::TimeCode) return CQelString::ToString(frames);
        return CQelTimeCode::FromFrames(static_cast<int32_t>(frames), fps).ToString();
    }

    std::vector<CQelValue> EntriesToList() const
    {
        std::vector<CQelValue> entries = properties.GetAll();
        std::erase_if(entries, [](const CQelValue& entry) {
            return entry.GetName().StartsWith("Internal.", QelCase::Ignore);
        });
        for (const ComputedName& row : kComputedNames) {
            // Padded rows need a width, and Number rows without an offset would only repeat their
            // property. The timecode rows are computed with an empty suffix, so with offset 0.
            if (row.computation != Computation::TimeCode && row.computation != Computation::TimeCodeFrames)
                continue;
            if (const auto value = Compute(row, {}); value && !value->IsEmpty())
                entries.emplace_back(row.prefix, *value);
        }
        entries.emplace_back(kFrameRateName, fps);
        return entries;
    }

    CQelString ListAll() const
    {
        std::vector<CQelValue> entries = EntriesToList();
        std::ranges::sort(entries, [](const CQelValue& a, const CQelValue& b) {
            return a.GetName().Compare(b.GetName(), CQelString::CompareMode::IgnoreCase) < 0;
        });
        CQelString listing;
        for (const CQelValue& entry : entries)
            listing += entry.GetName() + ": " + entry.GetText() + "\n";
        return listing;
    }

    // ExpandTemplate fills these by position, so their order matters. The two references must
    // outlive the object, which there lives only for the one call.
    IQelTemplateResolver& resolver;
    const CQelPropertyList& properties;
    double fps;
};

} // namespace

void CQelPropertyList::ExpandTemplate(IQelTemplateResolver& resolver, CQelString& text,
                                      const CQelPropertyList& properties, double fps)
{
    const TemplateValues values{resolver, properties, fps};
    text = ReplacePlaceholders(text, [&](const CQelString& name) { return values.Expand(name); });
}

void CQelPropertyList::RemovePlaceholders(CQelString& text)
{
    text = ReplacePlaceholders(text, [](const CQelString&) { return CQelString(); });
}

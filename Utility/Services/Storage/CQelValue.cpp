#include "CQelValue.h"

CQelString CQelValue::Content::GetText() const
{
    constexpr uint32_t kStoredDecimals = 5;
    return isDouble ? CQelString::ToString(number, kStoredDecimals) : text;
}

CQelValue::CQelValue(CQelString name, const CQelValue& source) : CQelValue(source)
{
    mName = std::move(name);
}

CQelValue CQelValue::GetDefault() const
{
    CQelValue value(mName);
    value.mContent = mDefault;
    return value;
}

void CQelValue::SetText(CQelString text)
{
    mContent.text = std::move(text);
    mContent.isDouble = false;
}

void CQelValue::SetTimeCode(const CQelTimeCode& value)
{
    SetText(value.ToString(CQelTimeCode::TextMode::WithRate));
}

void CQelValue::SetBinary(std::span<const uint8_t> bytes)
{
    CQelString text;
    text.SetBinary(bytes);
    SetText(std::move(text));
}

bool CQelValue::GetBinary(std::span<uint8_t> buffer, uint8_t fill) const
{
    std::ranges::fill(buffer, fill);
    return GetText().GetBinary(buffer);
}

bool CQelValue::Parse(CQelString& value) const
{
    value = GetText();
    return true;
}

// A warning is no failure: drop frame at 29.97 always draws one.
bool CQelValue::Parse(CQelTimeCode& value) const
{
    const bool hasRate = value.HasRate();
    CQelTimeCode parsed = CQelTimeCode::ParseFormatString(GetText(), hasRate ? value.GetFPS() : 0,
                                                          hasRate && value.IsDropFrame());
    if (parsed.HasError()) return false;
    value = std::move(parsed);
    return true;
}

CQelString CQelValue::ToDebugString() const
{
    return CQelString::Formatted(
        "Name=\"%s\" Value=\"%s\" IsDouble=%d dValue=%g | Default=\"%s\" IsDefaultDouble=%d dDefault=%g",
        mName.GetText(), GetText().GetText(), mContent.isDouble, mContent.number, mDefault.text.GetText(),
        mDefault.isDouble, mDefault.number);
}

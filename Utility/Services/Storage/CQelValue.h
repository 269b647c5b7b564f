// One setting or property. It is held as text, in the form that settings files hold; only a double is
// held as a number, and shows five decimals when it is read as text.
#pragma once

#include "CQelString.h"
#include "CQelTimeCode.h"

class CQelValue {
public:
    explicit CQelValue(CQelString name = {}) : mName(std::move(name)) {}
    // Everything of `source` but its name.
    CQelValue(CQelString name, const CQelValue& source);
    template <class Value>
    CQelValue(CQelString name, const Value& value) : CQelValue(std::move(name))
    {
        Set(value);
    }

    const CQelString& GetName() const { return mName; }
    bool IsDouble() const { return mContent.isDouble; }
    // A weak property gives way to a strong one when lists are merged.
    bool IsWeak() const { return mWeak; }
    void SetWeak(bool weak) { mWeak = weak; }
    // The default is only carried along.
    void SetDefault(const CQelValue& value) { mDefault = value.mContent; }
    CQelValue GetDefault() const;

    void SetText(CQelString text);
    void SetU8(uint8_t value) { Set(value); }
    void SetInt(int32_t value) { Set(value); }
    void SetU32(uint32_t value) { Set(value); }
    void SetU64(uint64_t value) { Set(value); }
    void SetBool(bool value) { Set(value); }
    void SetColor(QelColor value) { Set(value); }
    void SetPoint(QelPoint value) { Set(value); }
    void SetRect(const QelRect& value) { Set(value); }
    void SetDouble(double value) { mContent = {{}, true, value}; }
    void SetTimeCode(const CQelTimeCode& value);
    void SetBinary(std::span<const uint8_t> bytes);
    // The content alone: the name, the default and the weak flag stay.
    void SetValue(const CQelValue& source) { mContent = source.mContent; }

    // Text that doesn't parse gives the fallback, with the leading parts of a point or rectangle that did.
    CQelString GetText() const { return mContent.GetText(); }
    uint8_t GetU8(uint8_t fallback) const { return Get(fallback); }
    int32_t GetInt(int32_t fallback) const { return Get(fallback); }
    uint32_t GetU32(uint32_t fallback) const { return Get(fallback); }
    uint64_t GetU64(uint64_t fallback) const { return Get(fallback); }
    bool GetBool(bool fallback) const { return Get(fallback); }
    QelColor GetColor(QelColor fallback) const { return Get(fallback); }
    QelPoint GetPoint(QelPoint fallback) const { return Get(fallback); }
    QelRect GetRect(const QelRect& fallback) const { return Get(fallback); }
    double GetDouble(double fallback) const { return IsDouble() ? mContent.number : Get(fallback); }
    // Text without a rate takes the fallback's.
    CQelTimeCode GetTimeCode(const CQelTimeCode& fallback) const { return Get(fallback); }
    uint32_t GetBinarySize() const { return GetText().GetBinarySize(); }
    // What the data doesn't reach of the buffer is `fill`.
    bool GetBinary(std::span<uint8_t> buffer, uint8_t fill) const;

    CQelString ToDebugString() const;

    // The same by type, for code that treats all types alike.
    template <class Value>
    void Set(const Value& value)
    {
        if constexpr (std::is_same_v<Value, double>)
            SetDouble(value);
        else if constexpr (std::is_same_v<Value, CQelTimeCode>)
            SetTimeCode(value);
        else if constexpr (std::is_convertible_v<const Value&, CQelString>)
            SetText(value);
        else if constexpr (std::is_convertible_v<const Value&, std::span<const uint8_t>>)
            SetBinary(value);
        else
            SetText(CQelString::ToString(value));
    }

    template <class Value>
    Value Get(Value fallback) const
    {
        Parse(fallback);
        return fallback;
    }

    bool Parse(uint8_t& value) const { return GetText().ToU8(value); }
    bool Parse(int32_t& value) const { return GetText().ToInt(value); }
    bool Parse(uint32_t& value) const { return GetText().ToU32(value); }
    bool Parse(uint64_t& value) const { return GetText().ToU64(value); }
    bool Parse(bool& value) const { return GetText().ToBool(value); }
    bool Parse(double& value) const { return GetText().ToDouble(value); }
    bool Parse(QelColor& value) const { return GetText().ToColor(value); }
    bool Parse(QelPoint& value) const { return GetText().ToPoint(value); }
    bool Parse(QelRect& value) const { return GetText().ToRect(value); }
    bool Parse(CQelString& value) const;
    bool Parse(CQelTimeCode& value) const;

private:
    struct Content {
        CQelString GetText() const;

        CQelString text;
        bool isDouble = false;
        double number = 0;
    };

    CQelString mName;
    Content mContent;
    Content mDefault;
    bool mWeak = false;
};

// The library's text: owned bytes, UTF-8 by convention, always terminated and never holding a NUL.
// Whatever copies characters in stops at the first NUL, and any argument may point into the string itself.
// Each group of operations below has a source file of its own.
#pragma once

#include "CQelList.h"
#include "QelCharacters.h"
#include "QelValueTypes.h"

#include <cstdarg>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

class CQelTime;
class CQelTimeCode;

// The bytes in the UTF-8 sequence that starts here; 0 for a continuation byte or a sequence cut short.
uint32_t GetUTF8CharLength(const char* sequence);

class CQelString {
    template <class Number>
    using Limits = std::numeric_limits<Number>;

public:
    static constexpr uint32_t kNotFound = 0xFFFFFFFF;
    static constexpr uint32_t kAll = 0xFFFFFFFF; // as a count: up to the end; as a start: from the end

    enum class LineEndings { UndoubleCR, CRLF };
    enum class CompareMode { Bytes, IgnoreCase, Paths };
    enum class BinaryForm { Hexadecimal, SixBit };

    // ---- Storage and editing

    CQelString() : CQelString(kDefaultReserve) {}
    explicit CQelString(uint32_t reserve);
    CQelString(char c, uint32_t count);
    CQelString(const char* text);
    CQelString(std::string_view text);
    CQelString(const CQelString& other) : CQelString(other.View()) {}
    CQelString(CQelString&& other) noexcept { Swap(other); }
    CQelString& operator=(const CQelString& other);
    CQelString& operator=(CQelString&& other) noexcept;

    static const CQelString& GetEmpty();

    const char* GetText() const { return mBuffer ? mBuffer.get() + mStart : ""; }
    std::string_view View() const { return {GetText(), mLength}; }
    operator std::string_view() const { return View(); }
    uint32_t GetLength() const { return mLength; }
    uint32_t GetCapacity() const { return mCapacity; }
    bool IsEmpty() const { return mLength == 0; }
    char operator[](uint32_t position) const { return GetText()[position]; }

    friend bool operator==(const CQelString& a, const CQelString& b) { return a.View() == b.View(); }
    friend bool operator==(const CQelString& a, const char* b) { return a.View() == (b ? b : ""); }

    void Assign(const char* text, uint32_t count = kAll);
    void Assign(std::string_view text);
    void Append(const char* text, uint32_t count = kAll);
    void Append(std::string_view text);
    CQelString& operator+=(const CQelString& text);
    CQelString& operator+=(const char* text);
    CQelString& operator+=(char c);
    void Clear();
    void Swap(CQelString& other) noexcept;

    // `size` includes the terminator. Without `keep` the allocation is replaced even when it is large enough.
    void Reserve(uint32_t size, bool keep = true);
    // Room for `count` characters. Call UpdateLength after writing them.
    char* GetBuffer(uint32_t count);
    void UpdateLength();

    void DeleteLeft(uint32_t count); // moves no bytes
    void DeleteRight(uint32_t count);
    CQelString Mid(uint32_t first, uint32_t count = kAll) const;
    CQelString Right(uint32_t count) const;

    void MakeLower();
    void MakeUpper();
    // Past the model's end, the case of its last character goes on.
    void MatchCase(std::string_view model);
    void Trim(std::string_view set = QelCharacters::kWhitespace);
    CQelString Trimmed(std::string_view set = QelCharacters::kWhitespace) const;
    // UndoubleCR repairs text whose CR LF pairs went through a text-mode write.
    void NormalizeLineEndings(LineEndings mode);

    [[gnu::format(printf, 2, 3)]] void Format(const char* format, ...);
    [[gnu::format(printf, 2, 0)]] void FormatV(const char* format, va_list arguments);
    [[gnu::format(printf, 1, 2)]] static CQelString Formatted(const char* format, ...);

    // ---- Numbers, booleans and colours

    static CQelString ToString(uint8_t value);
    static CQelString ToString(int32_t value);
    static CQelString ToString(uint32_t value);
    static CQelString ToString(int64_t value);
    static CQelString ToString(uint64_t value);
    static CQelString ToString(double value, uint32_t decimals, bool dropLeadingZero = false,
                               bool tidy = true);
    static CQelString ToString(bool value);
    static CQelString ToString(QelColor value);
    static CQelString ToString(QelPoint value);
    static CQelString ToString(const QelRect& value);
    static CQelString ToString(const QelFloat4& value);
    static CQelString ToString(const QelDouble2& value);
    static CQelString ToString(const QelDouble3& value);
    static CQelString ToString(const CQelTime& value, bool local = false);
    static CQelString ToString(const CQelTimeCode& value);

    void SetU8(uint8_t value) { *this = ToString(value); }
    void SetInt(int32_t value) { *this = ToString(value); }
    void SetU32(uint32_t value) { *this = ToString(value); }
    void SetI64(int64_t value) { *this = ToString(value); }
    void SetU64(uint64_t value) { *this = ToString(value); }
    void SetDouble(double value, uint32_t decimals, bool dropLeadingZero = false, bool tidy = true);
    void SetBool(bool value) { *this = ToString(value); }
    void SetColor(QelColor value) { *this = ToString(value); }
    void SetPoint(QelPoint value) { *this = ToString(value); }
    void SetRect(const QelRect& value) { *this = ToString(value); }
    void SetFloat4(const QelFloat4& value) { *this = ToString(value); }
    void SetDouble3(const QelDouble3& value) { *this = ToString(value); }
    void SetTime(const CQelTime& value) { *this = ToString(value); }
    void SetIPv4(); // rewrites an acceptable address in its plain form
    void TrimZeros();
    static CQelString MakeTimeCodeText(double fps, uint32_t frame);

    // A parser that answers false leaves `out` as it was. The 64-bit ones read leading digits only.
    bool ToU8(uint8_t& out, uint8_t min = 0, uint8_t max = Limits<uint8_t>::max()) const;
    bool ToInt(int32_t& out, int32_t min = Limits<int32_t>::min(),
               int32_t max = Limits<int32_t>::max()) const;
    bool ToU32(uint32_t& out, uint32_t min = 0, uint32_t max = Limits<uint32_t>::max()) const;
    bool ToI64(int64_t& out, int64_t min = Limits<int64_t>::min(),
               int64_t max = Limits<int64_t>::max()) const;
    bool ToU64(uint64_t& out, uint64_t min = 0, uint64_t max = Limits<uint64_t>::max()) const;
    bool ToDouble(double& out, double min = Limits<double>::lowest(),
                  double max = Limits<double>::max()) const;
    bool ToBool(bool& out) const;
    bool ToFloat4(QelFloat4& out) const;
    bool ToColor(QelColor& out) const;
    bool ToIPv4(QelIPv4* out = nullptr) const;
    bool ToTime(CQelTime& out) const;
    // These four store each part as they read it, so a failure leaves the earlier parts written.
    bool ToPoint(QelPoint& out) const;
    bool ToRect(QelRect& out) const;
    bool ToDouble2(QelDouble2& out) const;
    bool ToDouble3(QelDouble3& out) const;

    uint32_t ToU32OrZero() const;
    int32_t ToU32OrZeroAsInt() const { return static_cast<int32_t>(ToU32OrZero()); }
    int32_t ToIntOrZero() const;
    int64_t ToI64OrZero() const;
    double ToDoubleOrZero() const;
    QelColor GetColor() const;
    bool IsTrue() const;

    // ---- Encodings and escaping. Malformed input ends the converted text at the first fault.

    void AssignUTF16(const char16_t* text, uint32_t count = kAll);
    void AssignUTF32(const char32_t* text, uint32_t count = kAll);
    static CQelString FromUTF16(std::u16string_view text);
    std::u16string ToUTF16() const;
    std::u32string ToUTF32() const;
    // For a system call: nothing unless AssignUTF16 makes this very text of the result. That refuses every
    // malformed, cut or overlong sequence, so the system never gets a path that the text doesn't spell. A
    // lone low surrogate passes, since the system may have named a file with one.
    std::optional<std::u16string> ToExactUTF16() const;

    void SetBinary(std::span<const uint8_t> bytes, BinaryForm form = BinaryForm::Hexadecimal);
    uint32_t GetBinarySize() const; // 0 when the text is in neither form
    bool GetBinary(std::span<uint8_t> out) const;

    static CQelString XMLEscape(std::string_view text);
    CQelString XMLUnescape() const;

    // One line `<name>"value"</name>`. The value is not escaped.
    static CQelString MakeXMLValueLineText(std::string_view name, uint32_t indent, const CQelString& text);
    static CQelString MakeXMLValueLine(std::string_view name, uint32_t indent, double value,
                                       uint32_t decimals, bool dropLeadingZero = false);
    template <class Value>
    static CQelString MakeXMLValueLine(std::string_view name, uint32_t indent, const Value& value)
    {
        if constexpr (std::is_convertible_v<Value, CQelString>)
            return MakeXMLValueLineText(name, indent, value);
        else
            return MakeXMLValueLineText(name, indent, ToString(value));
    }

    // ---- Search, replace, tokens and comparison. An empty text is never found.

    uint32_t Find(char c, uint32_t start = 0) const;
    uint32_t Find(std::string_view text, uint32_t start = 0, QelCase letterCase = QelCase::Sensitive) const;
    uint32_t FindOneOf(std::string_view set, uint32_t start = 0) const;
    uint32_t ReverseFind(char c, uint32_t start = kAll) const;
    uint32_t ReverseFind(std::string_view text, uint32_t start = kAll,
                         QelCase letterCase = QelCase::Sensitive) const;
    uint32_t ReverseFindOneOf(std::string_view set, uint32_t start = kAll) const;
    uint32_t CountChar(char c) const;

    uint32_t ReplaceChar(char from, char to);
    bool ReplaceAll(std::string_view pattern, std::string_view replacement,
                    QelCase letterCase = QelCase::Sensitive);
    bool ReplaceFirst(std::string_view pattern, std::string_view replacement,
                      QelCase letterCase = QelCase::Sensitive);
    bool ReplaceLast(std::string_view pattern, std::string_view replacement,
                     QelCase letterCase = QelCase::Sensitive);
    void ReplaceRange(uint32_t first, uint32_t count, std::string_view replacement);
    void RemoveChars(std::string_view set);
    void RemoveAllOf(std::string_view set); // letters go in both cases
    void RemoveDigits();
    void ReplaceCharsNotIn(std::string_view set, char replacement);

    // Only an empty string starts or ends with an empty text.
    bool StartsWith(std::string_view prefix, QelCase letterCase = QelCase::Sensitive) const;
    bool EndsWith(std::string_view suffix, QelCase letterCase = QelCase::Sensitive) const;
    bool StripPrefix(std::string_view prefix, QelCase letterCase = QelCase::Sensitive);

    // Takes the first token and the separators around it off the front; tokens are never empty. A separator
    // after `escape`, or with `quotes` inside the first pair of double quotes, belongs to the token.
    bool ExtractToken(std::string_view separators, CQelString& token, bool quotes = false, char escape = 0);
    // Leaves the distinct tokens in hash order, each followed by all the separators.
    void RemoveDuplicateTokens(std::string_view separators);
    // Patterns are separated by ';' or ','. A '*' takes the first fit and never backtracks.
    bool MatchesWildcards(const CQelString& patterns) const;

    // With `numeric`, texts that differ only in their runs of digits are ordered by the runs' values.
    int32_t Compare(const CQelString& other, CompareMode mode = CompareMode::Bytes,
                    bool numeric = false) const;
    bool EqualsNoCase(std::string_view other) const
    {
        return QelCharacters::Equal(View(), other, QelCase::Ignore);
    }
    // Takes the runs of digits out of the text.
    CQelList<uint32_t> ExtractNumbers();

    uint32_t GetHash(QelCase letterCase) const;
    uint32_t GetHashNoCase() const { return GetHash(QelCase::Ignore); }

    // ---- Paths and names. The separator is the backslash.

    void ExpandEnvironmentVariables();
    void NormalizePath();
    bool MakeRelative(const CQelString& base);
    bool StartsWithFolder(const CQelString& folder) const;
    bool SetDefaultExtension(const CQelString& extension); // true when it was appended
    CQelString GetExtension() const;                       // "take.mov.001" has ".mov"

    // "frame0042.dpx" gives the printf pattern "frame%04i.dpx" and the number 42.
    CQelString MakeNumberPattern(uint32_t& number) const;
    void ReplacePaddedNumberFormats(); // "%04d" becomes "#"
    void StripNumberSuffix(char separator);

    bool ConsistsOf(std::string_view set) const; // sets hold ASCII only
    bool IsSafeName() const;
    bool IsValidFileName() const;
    bool IsValidPath() const;
    void MakeSafeName(char replacement);
    uint32_t MakeValidFileName(char replacement); // answers the new length, as MakeValidPath does
    uint32_t MakeValidPath(char replacement);
    static CQelString MakeTimeStampSuffix();

    // ---- Documents

    bool ExpandTabs(uint32_t width); // also drops empty lines and ends the last one
    void IndentLines(uint32_t count);
    void MakeCSVLine();
    void ExtractXMLElement(std::string_view tag, CQelString* out = nullptr);
    bool LoadFromFile(CQelString path, bool keepLineBreaks = false);
    bool SaveToFile(CQelString path, bool rawBytes = false) const;

    // ---- HTML reports

    static CQelString MakeHTMLHeader(std::string_view title, std::string_view styleSheet);
    static CQelString GetDefaultCSS();
    CQelString HTMLEscape() const; // for element content: quotes stay
    void ToHTMLParagraphs();

private:
    static constexpr uint32_t kDefaultReserve = 32;

    std::span<char> Characters() { return {mBuffer.get() + mStart, mLength}; }
    void SetLength(uint32_t length);
    void Reallocate(uint32_t size);

    std::unique_ptr<char[]> mBuffer; // null only after a move
    uint32_t mStart = 0;             // bytes dropped at the front
    uint32_t mLength = 0;
    uint32_t mCapacity = 0;
};

CQelString operator+(CQelString a, const CQelString& b);
CQelString operator+(CQelString a, const char* b);

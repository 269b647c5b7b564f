// CQelString: storage and editing.
#include "CQelString.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

namespace {

constexpr uint64_t kSmallestGrownCapacity = 32;
constexpr uint64_t kLargestCapacity = std::numeric_limits<uint32_t>::max();

uint32_t SizeWithTerminator(uint64_t length)
{
    if (length >= kLargestCapacity) throw std::bad_alloc();
    return static_cast<uint32_t>(length + 1);
}

std::string_view UpToNul(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}

// The text may end before `count`, so nothing past its terminator is read.
std::string_view UpToNul(const char* text, uint32_t count)
{
    if (!text) return "";
    size_t length = 0;
    while (length < count && text[length] != '\0')
        ++length;
    return {text, length};
}

CQelString WithCRLF(std::string_view text)
{
    using QelCharacters::IsLineBreak;
    CQelString result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsLineBreak(text[i])) {
            result += text[i];
            continue;
        }
        result += "\r\n";
        if (i + 1 < text.size() && IsLineBreak(text[i + 1]) && text[i + 1] != text[i]) ++i;
    }
    return result;
}

} // namespace

CQelString::CQelString(uint32_t reserve)
    : mBuffer(std::make_unique_for_overwrite<char[]>(SizeWithTerminator(reserve))), mCapacity(reserve + 1)
{
    SetLength(0);
}

CQelString::CQelString(char c, uint32_t count) : CQelString(count == 0 ? kDefaultReserve : count)
{
    if (c == '\0') return;
    std::fill_n(mBuffer.get(), count, c);
    SetLength(count);
}

CQelString::CQelString(const char* text) : CQelString(UpToNul(text, kAll)) {}

CQelString::CQelString(std::string_view text) : CQelString(SizeWithTerminator(text.size()) - 1)
{
    Append(text);
}

CQelString& CQelString::operator=(const CQelString& other)
{
    if (this != &other) Assign(other.View());
    return *this;
}

CQelString& CQelString::operator=(CQelString&& other) noexcept
{
    Swap(other);
    return *this;
}

const CQelString& CQelString::GetEmpty()
{
    static const CQelString empty;
    return empty;
}

void CQelString::Assign(const char* text, uint32_t count)
{
    Assign(UpToNul(text, count));
}

void CQelString::Assign(std::string_view text)
{
    text = UpToNul(text);
    // Text of our own always fits, so it is never freed here.
    if (const uint32_t size = SizeWithTerminator(text.size()); size > mCapacity) Reallocate(size);
    mStart = 0;
    std::char_traits<char>::move(mBuffer.get(), text.data(), text.size());
    SetLength(static_cast<uint32_t>(text.size()));
}

void CQelString::Append(const char* text, uint32_t count)
{
    Append(UpToNul(text, count));
}

void CQelString::Append(std::string_view text)
{
    text = UpToNul(text);
    const uint32_t size = SizeWithTerminator(uint64_t{mLength} + text.size());

    // Making room moves our text, and `text` with it when it is a part of ours.
    const bool isOwn =
        std::less_equal<>()(GetText(), text.data()) && std::less<>()(text.data(), GetText() + mLength);
    const ptrdiff_t ownOffset = isOwn ? text.data() - GetText() : 0;
    Reserve(size);
    std::copy_n(isOwn ? GetText() + ownOffset : text.data(), text.size(), mBuffer.get() + mStart + mLength);
    SetLength(size - 1);
}

CQelString& CQelString::operator+=(const CQelString& text)
{
    Append(text.View());
    return *this;
}

CQelString& CQelString::operator+=(const char* text)
{
    Append(text);
    return *this;
}

CQelString& CQelString::operator+=(char c)
{
    Append(&c, 1);
    return *this;
}

CQelString operator+(CQelString a, const CQelString& b)
{
    a += b;
    return a;
}

CQelString operator+(CQelString a, const char* b)
{
    a += b;
    return a;
}

void CQelString::Clear()
{
    mStart = 0;
    SetLength(0);
}

void CQelString::Swap(CQelString& other) noexcept
{
    std::swap(mBuffer, other.mBuffer);
    std::swap(mStart, other.mStart);
    std::swap(mLength, other.mLength);
    std::swap(mCapacity, other.mCapacity);
}

void CQelString::SetLength(uint32_t length)
{
    mLength = length;
    if (mBuffer) mBuffer[mStart + length] = '\0';
}

void CQelString::Reallocate(uint32_t size)
{
    const uint64_t grown = std::min(uint64_t{mCapacity} * 3 / 2, kLargestCapacity);
    const auto capacity = static_cast<uint32_t>(std::max({uint64_t{size}, grown, kSmallestGrownCapacity}));
    auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
    std::copy_n(GetText(), size_t{mLength} + 1, buffer.get());
    mBuffer = std::move(buffer);
    mStart = 0;
    mCapacity = capacity;
}

void CQelString::Reserve(uint32_t size, bool keep)
{
    if (!keep || size > mCapacity) {
        Reallocate(size);
    } else if (size > mCapacity - mStart) {
        std::memmove(mBuffer.get(), GetText(), size_t{mLength} + 1);
        mStart = 0;
    }
}

char* CQelString::GetBuffer(uint32_t count)
{
    Reserve(SizeWithTerminator(count));
    mBuffer[mStart + count] = '\0';
    return mBuffer.get() + mStart;
}

void CQelString::UpdateLength()
{
    if (!mBuffer) return;
    mBuffer[mCapacity - 1] = '\0';
    mLength = static_cast<uint32_t>(std::strlen(GetText()));
}

void CQelString::DeleteLeft(uint32_t count)
{
    if (count > mLength) return Clear();
    mStart += count;
    mLength -= count;
}

void CQelString::DeleteRight(uint32_t count)
{
    if (count > mLength) return Clear();
    SetLength(mLength - count);
}

CQelString CQelString::Mid(uint32_t first, uint32_t count) const
{
    return first < mLength ? CQelString(View().substr(first, count)) : CQelString();
}

CQelString CQelString::Right(uint32_t count) const
{
    return count > mLength ? *this : Mid(mLength - count);
}

void CQelString::MakeLower()
{
    for (char& c : Characters())
        c = QelCharacters::ToLower(c);
}

void CQelString::MakeUpper()
{
    for (char& c : Characters())
        c = QelCharacters::ToUpper(c);
}

void CQelString::MatchCase(std::string_view model)
{
    if (model.empty()) return;
    const std::span<char> text = Characters();
    for (size_t i = 0; i < text.size(); ++i) {
        const char example = model[std::min(i, model.size() - 1)];
        const bool upper = QelCharacters::ToUpper(example) == example;
        text[i] = upper ? QelCharacters::ToUpper(text[i]) : QelCharacters::ToLower(text[i]);
    }
}

void CQelString::Trim(std::string_view set)
{
    const size_t first = View().find_first_not_of(set);
    if (first == std::string_view::npos) return Clear();
    SetLength(static_cast<uint32_t>(View().find_last_not_of(set) + 1));
    DeleteLeft(static_cast<uint32_t>(first));
}

CQelString CQelString::Trimmed(std::string_view set) const
{
    CQelString result = *this;
    result.Trim(set);
    return result;
}

void CQelString::NormalizeLineEndings(LineEndings mode)
{
    if (mode == LineEndings::CRLF)
        *this = WithCRLF(View());
    else
        ReplaceAll("\r\r", "\r");
}

void CQelString::Format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    FormatV(format, arguments);
    va_end(arguments);
}

CQelString CQelString::Formatted(const char* format, ...)
{
    CQelString result;
    va_list arguments;
    va_start(arguments, format);
    result.FormatV(format, arguments);
    va_end(arguments);
    return result;
}

void CQelString::FormatV(const char* format, va_list arguments)
{
    va_list measured;
    va_copy(measured, arguments);
    const auto length = static_cast<uint32_t>(std::max(std::vsnprintf(nullptr, 0, format, measured), 0));
    va_end(measured);

    // Built aside, since the format and its arguments may be our own text.
    CQelString result(std::max(length, kDefaultReserve));
    std::vsnprintf(result.GetBuffer(length), size_t{length} + 1, format, arguments);
    result.UpdateLength();
    Swap(result);
}

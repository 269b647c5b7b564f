// CQelString: the texts of numbers, booleans, colours and small vectors. Settings files hold these texts.
#include "CQelString.h"

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

using QelChannels = std::array<uint8_t, 4>; // red, green, blue, alpha

constexpr uint8_t kFullChannel = 255;
constexpr QelChannels kOpaqueBlack{0, 0, 0, kFullChannel};
constexpr int kDecimalBase = 10;

// Red is the low byte, and so the first in memory.
static_assert(std::endian::native == std::endian::little);

QelColor PackColor(const QelChannels& channels)
{
    return {std::bit_cast<uint32_t>(channels)};
}

// Wider than any 32-bit number, so that the callers saturate alike whatever the size of a long.
std::optional<int64_t> ReadWholeInteger(const CQelString& text)
{
    char* end = nullptr;
    const int64_t value = std::strtoll(text.GetText(), &end, kDecimalBase);
    if (end == text.GetText() || *end != '\0') return std::nullopt;
    return value;
}

template <class Number>
bool StoreWithin(Number value, Number min, Number max, Number& out)
{
    const bool within = value >= min && value <= max; // false for a NaN
    if (within) out = value;
    return within;
}

std::vector<CQelString> SplitAtCommas(const CQelString& text)
{
    std::vector<CQelString> parts;
    uint32_t start = 0;
    for (uint32_t comma = 0; (comma = text.Find(',', start)) != CQelString::kNotFound; start = comma + 1)
        parts.push_back(text.Mid(start, comma - start));
    parts.push_back(text.Mid(start));
    return parts;
}

bool ReadPart(const CQelString& part, int32_t& out)
{
    return part.ToInt(out);
}

bool ReadPart(const CQelString& part, double& out)
{
    return part.ToDouble(out);
}

template <class... Numbers>
bool ReadParts(const CQelString& text, Numbers&... outs)
{
    const std::vector<CQelString> parts = SplitAtCommas(text);
    auto part = parts.begin();
    return parts.size() == sizeof...(outs) && (ReadPart(*part++, outs) && ...);
}

// Spells out the short forms of red, green, blue and alpha.
std::vector<CQelString> AsFourParts(std::vector<CQelString> parts)
{
    constexpr const char* kOpaque = "1";
    enum PartCount : size_t { Grey = 1, GreyAndAlpha, Color, ColorAndAlpha };
    switch (parts.size()) {
    case Grey: return {parts[0], parts[0], parts[0], kOpaque};
    case GreyAndAlpha: return {parts[0], parts[0], parts[0], parts[1]};
    case Color: return {parts[0], parts[1], parts[2], kOpaque};
    case ColorAndAlpha:
        if (parts.back().Trimmed().IsEmpty()) parts.back() = kOpaque;
        return parts;
    default: return parts;
    }
}

// Hexadecimal after "0x", a whole number of 255ths, or a fraction. Anything out of range is full.
bool ReadChannel(CQelString token, uint8_t& out)
{
    if (token.StripPrefix("0x", QelCase::Ignore)) return token.GetBinary({&out, 1});

    double level = 0;
    if (uint32_t whole = 0; token.ToU32(whole))
        level = whole;
    else if (token.ToDouble(level))
        level = std::trunc(level * kFullChannel);
    else
        return false;
    out = level < 0 || level > kFullChannel ? kFullChannel : static_cast<uint8_t>(level);
    return true;
}

bool ReadColorChannels(CQelString text, QelColor& out)
{
    QelChannels channels = kOpaqueBlack;
    CQelString token;
    for (uint8_t& channel : channels)
        if (text.ExtractToken(",", token) && !ReadChannel(token.Trimmed(), channel)) return false;
    out = PackColor(channels);
    return true;
}

struct ColorModifiers {
    enum class Shade { Medium, Dark, Light };

    bool transparent = false;
    Shade shade = Shade::Medium;

    bool TakeOneFrom(CQelString& text)
    {
        if (text.StripPrefix("transparent", QelCase::Ignore))
            transparent = true;
        else if (text.StripPrefix("dark", QelCase::Ignore))
            shade = Shade::Dark;
        else if (text.StripPrefix("light", QelCase::Ignore))
            shade = Shade::Light;
        else if (text.StripPrefix("medium", QelCase::Ignore))
            shade = Shade::Medium;
        else
            return false;
        return true;
    }

    QelColor ApplyTo(uint32_t packed) const
    {
        constexpr uint32_t kAtMostHalfAlpha = 0x80FFFFFF;
        constexpr uint32_t kAlpha = 0xFF000000;
        constexpr uint32_t kHalfGrey = 0x00808080;
        if (transparent) packed &= kAtMostHalfAlpha;
        if (shade == Shade::Dark) packed &= kAlpha | kHalfGrey;
        if (shade == Shade::Light) packed |= kHalfGrey;
        return {packed};
    }
};

bool ReadColorName(CQelString text, QelColor& out)
{
    static constexpr std::pair<std::string_view, uint32_t> kNames[] = {
        {"black", 0xFF000000}, {"white", 0xFFFFFFFF}, {"red", 0xFF0000FF},     {"green", 0xFF00FF00},
        {"blue", 0xFFFF0000},  {"cyan", 0xFFFFFF00},  {"magenta", 0xFFFF00FF}, {"yellow", 0xFF00FFFF},
    };
    ColorModifiers modifiers;
    while (modifiers.TakeOneFrom(text))
        text.Trim();
    for (const auto& [name, packed] : kNames) {
        if (!text.EqualsNoCase(name)) continue;
        out = modifiers.ApplyTo(packed);
        return true;
    }
    return false;
}

} // namespace

CQelString CQelString::ToString(uint8_t value)
{
    return ToString(uint64_t{value});
}

CQelString CQelString::ToString(int32_t value)
{
    return ToString(int64_t{value});
}

CQelString CQelString::ToString(uint32_t value)
{
    return ToString(uint64_t{value});
}

CQelString CQelString::ToString(int64_t value)
{
    return Formatted("%" PRId64, value);
}

CQelString CQelString::ToString(uint64_t value)
{
    return Formatted("%" PRIu64, value);
}

CQelString CQelString::ToString(double value, uint32_t decimals, bool dropLeadingZero, bool tidy)
{
    CQelString text = Formatted("%.*f", static_cast<int>(decimals), value);
    if (tidy) text.TrimZeros();
    if (dropLeadingZero && text.GetLength() > 1) text.StripPrefix("0");
    return text;
}

CQelString CQelString::ToString(bool value)
{
    return value ? "1" : "0";
}

CQelString CQelString::ToString(QelColor value)
{
    const auto [red, green, blue, alpha] = std::bit_cast<QelChannels>(value.packed);
    CQelString text = Formatted("%i,%i,%i", red, green, blue);
    if (alpha != kFullChannel) text += Formatted(",%i", alpha);
    return text;
}

CQelString CQelString::ToString(QelPoint value)
{
    return Formatted("%i,%i", value.x, value.y);
}

CQelString CQelString::ToString(const QelRect& value)
{
    return Formatted("%i,%i,%i,%i", value.left, value.top, value.right, value.bottom);
}

CQelString CQelString::ToString(const QelFloat4& value)
{
    return Formatted("%g, %g, %g, %g", value[0], value[1], value[2], value[3]);
}

CQelString CQelString::ToString(const QelDouble2& value)
{
    return Formatted("%g,%g", value[0], value[1]);
}

CQelString CQelString::ToString(const QelDouble3& value)
{
    return Formatted("%g,%g,%g", value[0], value[1], value[2]);
}

void CQelString::SetDouble(double value, uint32_t decimals, bool dropLeadingZero, bool tidy)
{
    *this = ToString(value, decimals, dropLeadingZero, tidy);
}

void CQelString::SetIPv4()
{
    if (QelIPv4 parts{}; ToIPv4(&parts)) Format("%u.%u.%u.%u", parts[0], parts[1], parts[2], parts[3]);
}

void CQelString::TrimZeros()
{
    const char separator = Formatted("%f", 0.0)[1];
    while (StartsWith("0") && (*this)[1] != separator)
        DeleteLeft(1);
    if (Find(separator) != kNotFound) {
        while (EndsWith("0"))
            DeleteRight(1);
        if (View().ends_with(separator)) DeleteRight(1);
    }
    if (IsEmpty()) Assign("0");
}

CQelString CQelString::MakeTimeCodeText(double fps, uint32_t frame)
{
    constexpr uint32_t kSecondsInMinute = 60;
    constexpr uint32_t kMinutesInHour = 60;
    if (!std::isfinite(fps) || fps <= 0) return "00:00:00:00";
    const auto seconds = static_cast<uint32_t>(std::min<double>(frame / fps, Limits<uint32_t>::max()));
    const uint32_t frames = frame - static_cast<uint32_t>(seconds * fps);
    const uint32_t minutes = seconds / kSecondsInMinute;
    return Formatted("%02u:%02u:%02u:%02u", minutes / kMinutesInHour, minutes % kMinutesInHour,
                     seconds % kSecondsInMinute, frames);
}

bool CQelString::ToU8(uint8_t& out, uint8_t min, uint8_t max) const
{
    uint32_t value = 0;
    if (!ToU32(value, min, max)) return false;
    out = static_cast<uint8_t>(value);
    return true;
}

bool CQelString::ToInt(int32_t& out, int32_t min, int32_t max) const
{
    const auto value = ReadWholeInteger(*this);
    if (!value) return false;
    const int64_t saturated = std::clamp<int64_t>(*value, Limits<int32_t>::min(), Limits<int32_t>::max());
    return StoreWithin(static_cast<int32_t>(saturated), min, max, out);
}

// A minus sign negates modulo 2^32; more than 32 bits of either sign saturate.
bool CQelString::ToU32(uint32_t& out, uint32_t min, uint32_t max) const
{
    constexpr int64_t kLargest = Limits<uint32_t>::max();
    const auto value = ReadWholeInteger(*this);
    if (!value) return false;
    const bool fits = *value >= -kLargest && *value <= kLargest;
    return StoreWithin(static_cast<uint32_t>(fits ? *value : kLargest), min, max, out);
}

bool CQelString::ToI64(int64_t& out, int64_t min, int64_t max) const
{
    return StoreWithin(ToI64OrZero(), min, max, out);
}

// A negative number wraps. The others are read unsigned, so that all that SetU64 writes comes back.
bool CQelString::ToU64(uint64_t& out, uint64_t min, uint64_t max) const
{
    const int64_t asSigned = ToI64OrZero();
    const uint64_t value =
        asSigned < 0 ? static_cast<uint64_t>(asSigned) : std::strtoull(GetText(), nullptr, kDecimalBase);
    return StoreWithin(value, min, max, out);
}

bool CQelString::ToDouble(double& out, double min, double max) const
{
    char* end = nullptr;
    const double value = std::strtod(GetText(), &end);
    return end != GetText() && *end == '\0' && StoreWithin(value, min, max, out);
}

bool CQelString::ToBool(bool& out) const
{
    static constexpr std::pair<std::string_view, bool> kWords[] = {
        {"1", true},  {"true", true},   {"on", true},   {"yes", true},
        {"0", false}, {"false", false}, {"off", false}, {"no", false},
    };
    for (const auto& [word, value] : kWords) {
        if (!EqualsNoCase(word)) continue;
        out = value;
        return true;
    }
    return false;
}

bool CQelString::ToFloat4(QelFloat4& out) const
{
    const std::vector<CQelString> parts = AsFourParts(SplitAtCommas(*this));
    if (parts.size() != out.size()) return false;
    QelFloat4 values{};
    for (size_t i = 0; i < values.size(); ++i) {
        double value = 0;
        if (!parts[i].Trimmed().ToDouble(value)) return false;
        values[i] = static_cast<float>(value);
    }
    out = values;
    return true;
}

// The order matters: "12" is one byte of red, and "123" a packed number.
bool CQelString::ToColor(QelColor& out) const
{
    const CQelString text = Trimmed();
    if (text.Find(',') != kNotFound) return ReadColorChannels(text, out);
    if (text.GetBinarySize() != 0) {
        QelChannels channels = kOpaqueBlack;
        text.GetBinary(channels); // more than four bytes leave it black
        out = PackColor(channels);
        return true;
    }
    return text.ToU32(out.packed) || ReadColorName(text, out);
}

bool CQelString::ToIPv4(QelIPv4* out) const
{
    constexpr uint32_t kLongestPart = 3;
    CQelString rest = *this;
    CQelString token;
    QelIPv4 parts{};
    for (uint8_t& part : parts) {
        if (!rest.ExtractToken(".", token)) return false;
        token.Trim();
        if (token.GetLength() > kLongestPart || !token.ToU8(part)) return false;
    }
    if (out) *out = parts;
    return true;
}

bool CQelString::ToPoint(QelPoint& out) const
{
    return ReadParts(*this, out.x, out.y);
}

bool CQelString::ToRect(QelRect& out) const
{
    return ReadParts(*this, out.left, out.top, out.right, out.bottom);
}

bool CQelString::ToDouble2(QelDouble2& out) const
{
    return ReadParts(*this, out[0], out[1]);
}

bool CQelString::ToDouble3(QelDouble3& out) const
{
    return ReadParts(*this, out[0], out[1], out[2]);
}

uint32_t CQelString::ToU32OrZero() const
{
    uint32_t value = 0;
    return ToU32(value) ? value : 0;
}

int32_t CQelString::ToIntOrZero() const
{
    int32_t value = 0;
    return ToInt(value) ? value : 0;
}

int64_t CQelString::ToI64OrZero() const
{
    return std::strtoll(GetText(), nullptr, kDecimalBase);
}

double CQelString::ToDoubleOrZero() const
{
    double value = 0;
    return ToDouble(value) ? value : 0;
}

QelColor CQelString::GetColor() const
{
    QelColor color;
    return ToColor(color) ? color : QelColor{};
}

bool CQelString::IsTrue() const
{
    bool value = false;
    return ToBool(value) && value;
}

// Localised texts with arguments, built up line by line in the host's handles.
//
// In a text, a marker and a digit stand for that argument: ^ a number, / a text, & the localised text of a
// key, } a time and % a time with its hours. A marker before any other character stands for that character.
#pragma once

#include "TimeValueText.h"

#include <HostSDK/HostParams.h>

#include <initializer_list>
#include <memory>
#include <span>
#include <variant>

namespace Tarquil {

inline constexpr std::string_view kLineBreak = "\r\n";

// NUL-terminated text in a host handle. When the host has no memory for a piece, that piece is left out.
class TextHandle {
public:
    explicit TextHandle(const HostMemory& memory, std::string_view text = {});

    explicit operator bool() const { return mHandle != nullptr; }
    std::string_view Text() const;

    // Each starts a new line, even in an empty text.
    void AppendTextHandle(const TextHandle& piece);
    void AppendLocalizedText(std::string_view key);
    void AppendLineBreak();

private:
    void Append(std::string_view text);

    const HostMemory* mMemory;
    std::unique_ptr<char*, void (*)(HostHandle)> mHandle;
};

class Placeholder {
public:
    Placeholder(std::integral auto number) : mValue(static_cast<int64_t>(number)) {}
    Placeholder(std::convertible_to<std::string_view> auto&& text) : mValue(std::string(text)) {}

    // Nothing when the marker asks for the other kind of value.
    std::string Expand(char marker, TimeContext context, uint32_t flags) const;

private:
    std::variant<int64_t, std::string> mValue;
};

std::string SubstitutePlaceholders(std::string_view text, std::span<const Placeholder> arguments,
                                   TimeContext context = {}, uint32_t flags = 0);

// What every text of one description is made with.
struct TextFormatter {
    const HostMemory& memory;
    TimeContext timeContext{};
    uint32_t timeDisplayFlags = 0;

    TextHandle LocalizeAndFormat(std::string_view key,
                                 std::initializer_list<Placeholder> arguments = {}) const;
};

} // namespace Tarquil

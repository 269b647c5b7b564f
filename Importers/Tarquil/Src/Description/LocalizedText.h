// Localised texts with arguments, built up line by line in the host's handles.
//
// In a text, a marker and a digit stand for that argument: ^ a number, / a text, & the localised text of a
// key, } a time and % a time with its hours. A marker before any other character stands for that character.
#pragma once

#include "TimeValueText.h"

#include <HostSDK/HostParams.h>

#include <memory>
#include <span>
#include <variant>

namespace Tarquil {

inline constexpr std::string_view kLineBreak = "\r\n";

// NUL-terminated text in a host handle, whose size is the text's length and its NUL; an empty handle has
// size 0. The host promises nothing of the bytes it hands out, so every byte that counts is written. When the
// host has no memory for a piece, that piece is left out.
class TextHandle {
public:
    explicit TextHandle(const HostMemory& memory, std::string_view text = {});
    // Takes over a handle of the host's, or none.
    TextHandle(const HostMemory& memory, HostHandle handle);

    explicit operator bool() const { return mHandle != nullptr; }
    HostHandle Get() const { return mHandle.get(); }
    // Without the NULs that end it.
    std::string_view Text() const;

    // Each starts a new line, even in an empty text.
    void AppendTextHandle(const TextHandle& piece);
    void AppendLocalizedText(std::string_view key);
    void AppendLineBreak();

    // False, with the text as it was, when the handle can't take the new one.
    bool Replace(std::string_view text);

private:
    bool Write(size_t offset, std::string_view text);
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

// The key's localised text with its arguments, in a new handle; none when the host has no memory for it.
// The handle is made with room for the usual texts, and grows for a longer one rather than cutting it.
TextHandle LocalizeAndSubstitute(const HostMemory& memory, std::string_view key, TimeContext context,
                                 uint32_t flags, std::span<const Placeholder> arguments);

// What every text of one description is made with.
struct TextFormatter {
    using Argument = const Placeholder&;

    const HostMemory& memory;
    TimeContext timeContext{};
    uint32_t timeDisplayFlags = 0;

    TextHandle LocalizeAndSubstitute(std::string_view key, std::span<const Placeholder> arguments = {}) const;

    TextHandle LocalizeAndFormat(std::string_view key, Argument a) const;
    TextHandle LocalizeAndFormat(std::string_view key, Argument a, Argument b) const;
    TextHandle LocalizeAndFormat(std::string_view key, Argument a, Argument b, Argument c, Argument d) const;
    TextHandle LocalizeAndFormat(std::string_view key, Argument a, Argument b, Argument c, Argument d,
                                 Argument e) const;
    TextHandle LocalizeAndFormat(std::string_view key, Argument a, Argument b, Argument c, Argument d,
                                 Argument e, Argument f) const;
};

} // namespace Tarquil

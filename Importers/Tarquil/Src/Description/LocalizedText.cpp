/*
 * Makes localised lines and collects them in handles that the host allocates.
 * LocalizeAndSubstitute looks up a key's text, SubstitutePlaceholders walks it and lets each
 * Placeholder expand itself for the marker it finds, and the outcome goes into a new TextHandle.
 * Callers then append such handles to a longer one. Changes to a handle's bytes go through Write,
 * which keeps its size and its NUL in step, and a handle that couldn't be had is null and adds
 * nothing.
 */
#include "LocalizedText.h"

#include "Text.h"

#include <HostSDK/Records.h>

#include <algorithm>

namespace Tarquil {

namespace {

// A marker added here also needs a case in Placeholder::Expand, or it expands to nothing.
constexpr std::string_view kMarkers = "%&/^}";

} // namespace

TextHandle::TextHandle(const HostMemory& memory, std::string_view text)
    : TextHandle(memory, memory.newHandle(0))
{
    // A text that can't be stored leaves a null handle, so that a caller can tell it from an empty
    // text.
    if (!text.empty() && !Replace(text)) mHandle.reset();
}

// Keeps a pointer to the memory functions, which must therefore outlive the handle.
TextHandle::TextHandle(const HostMemory& memory, HostHandle handle)
    : mMemory(&memory), mHandle(handle, memory.disposeHandle)
{}

std::string_view TextHandle::Text() const
{
    if (!mHandle) return {};
    // The view holds until the handle is next resized or disposed of.
    const std::string_view bytes(*mHandle, std::max(mMemory->getHandleSize(mHandle.get()), 0));
    // When there are only NULs the search gives npos, and adding 1 wraps it to 0, which makes the
    // text empty.
    return bytes.substr(0, bytes.find_last_not_of('\0') + 1);
}

void TextHandle::AppendTextHandle(const TextHandle& piece)
{
    // A null piece adds no line break either, so a lost line leaves no gap. An empty but valid
    // piece does start a line.
    if (piece) Append(std::string(kLineBreak).append(piece.Text()));
}

void TextHandle::AppendLocalizedText(std::string_view key)
{
    Append(std::string(kLineBreak) + Importer::LocalizeToUTF8(key));
}

void TextHandle::AppendLineBreak()
{
    Append(kLineBreak);
}

bool TextHandle::Replace(std::string_view text)
{
    return Write(0, text);
}

void TextHandle::Append(std::string_view text)
{
    // Starts at the old NUL and overwrites it: adding "bc" to "a" resizes the handle to 4 bytes.
    Write(Text().size(), text);
}

// The text at the offset, and the NUL after it, are the end of the handle.
bool TextHandle::Write(size_t offset, std::string_view text)
{
    const size_t size = offset + text.size() + 1;
    // Resizing may move the block, so the handle is dereferenced only afterwards, and the text
    // must not be a view into this same handle.
    if (!mHandle || size > INT32_MAX || mMemory->setHandleSize(mHandle.get(), size) != Status::Ok)
        return false;
    *std::ranges::copy(text, *mHandle + offset).out = '\0';
    return true;
}

std::string Placeholder::Expand(char marker, TimeContext context, uint32_t flags) const
{
    if (const auto* text = std::get_if<std::string>(&mValue)) {
        // A name from a file may hold a NUL, which would end the whole description there.
        const std::string_view terminated = text->c_str();
        if (marker == '&') return Importer::LocalizeToUTF8(terminated);
        return std::string(marker == '/' ? terminated : "");
    }

    const int64_t number = std::get<int64_t>(mValue);
    switch (marker) {
    // Printed as unsigned, so this marker suits counts and sizes.
    case '^': return std::to_string(static_cast<uint64_t>(number));
    // Asks for the units of the hours whatever the flags say, while } shows them only if the flags
    // do.
    case '%': return FormatTimeValue(number, context, flags | TimeDisplayFlags::kHourUnits);
    case '}': return FormatTimeValue(number, context, flags);
    default: return {};
    }
}

// Goes through the text once, so markers inside an argument's text aren't expanded. With 5 and "a"
// as arguments, "^0%% /1" gives "5% a". Only one digit is read, so "^12" is argument 1 and then a
// 2. An index without an argument adds nothing, and a marker that ends the text is dropped.
std::string SubstitutePlaceholders(std::string_view text, std::span<const Placeholder> arguments,
                                   TimeContext context, uint32_t flags)
{
    std::string result;
    for (size_t position = 0; position < text.size(); ++position) {
        const char character = text[position];
        if (kMarkers.find(character) == std::string_view::npos) {
            result += character;
        } else if (++position < text.size()) {
            const char next = text[position];
            if (next < '0' || next > '9')
                result += next;
            else if (const size_t index = next - '0'; index < arguments.size())
                result += arguments[index].Expand(character, context, flags);
        }
    }
    return result;
}

TextHandle LocalizeAndSubstitute(const HostMemory& memory, std::string_view key, TimeContext context,
                                 uint32_t flags, std::span<const Placeholder> arguments)
{
    constexpr uint32_t kTextHandleSize = 1024;
    TextHandle text(memory, memory.newSizedHandle(kTextHandleSize));
    if (!text) return text;
    // A null handle rather than an empty one, since AppendTextHandle would give the empty one a
    // line of its own.
    if (!text.Replace(SubstitutePlaceholders(Importer::LocalizeToUTF8(key), arguments, context, flags)))
        return {memory, nullptr};
    return text;
}

TextHandle TextFormatter::LocalizeAndSubstitute(std::string_view key,
                                                std::span<const Placeholder> arguments) const
{
    // The qualified name picks the free function; without it the member would be found first.
    return Tarquil::LocalizeAndSubstitute(memory, key, timeContext, timeDisplayFlags, arguments);
}

// The array holds copies of the arguments and lasts until the call returns, by which time the
// result has bytes of its own. The longer forms work alike.
TextHandle TextFormatter::LocalizeAndFormat(std::string_view key, Argument a) const
{
    return LocalizeAndSubstitute(key, std::array{a});
}

TextHandle TextFormatter::LocalizeAndFormat(std::string_view key, Argument a, Argument b) const
{
    return LocalizeAndSubstitute(key, std::array{a, b});
}

TextHandle TextFormatter::LocalizeAndFormat(std::string_view key, Argument a, Argument b, Argument c,
                                            Argument d) const
{
    return LocalizeAndSubstitute(key, std::array{a, b, c, d});
}

TextHandle TextFormatter::LocalizeAndFormat(std::string_view key, Argument a, Argument b, Argument c,
                                            Argument d, Argument e) const
{
    return LocalizeAndSubstitute(key, std::array{a, b, c, d, e});
}

TextHandle TextFormatter::LocalizeAndFormat(std::string_view key, Argument a, Argument b, Argument c,
                                            Argument d, Argument e, Argument f) const
{
    return LocalizeAndSubstitute(key, std::array{a, b, c, d, e, f});
}

} // namespace Tarquil

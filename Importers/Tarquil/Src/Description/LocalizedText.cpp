#include "LocalizedText.h"

#include "Text.h"

#include <HostSDK/Records.h>

#include <algorithm>

namespace Tarquil {

namespace {

constexpr std::string_view kMarkers = "%&/^}";

} // namespace

TextHandle::TextHandle(const HostMemory& memory, std::string_view text)
    : mMemory(&memory), mHandle(memory.newClearedHandle(text.size() + 1), memory.disposeHandle)
{
    if (mHandle) std::ranges::copy(text, *mHandle);
}

std::string_view TextHandle::Text() const
{
    if (!mHandle) return {};
    return {*mHandle, static_cast<size_t>(mMemory->getHandleSize(mHandle.get()) - 1)};
}

void TextHandle::AppendTextHandle(const TextHandle& piece)
{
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

void TextHandle::Append(std::string_view text)
{
    const size_t length = Text().size();
    const size_t size = length + text.size() + 1;
    if (!mHandle || size > INT32_MAX || mMemory->setHandleSize(mHandle.get(), size) != Status::Ok) return;
    *std::ranges::copy(text, *mHandle + length).out = '\0';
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
    case '^': return std::to_string(static_cast<uint64_t>(number));
    case '%': return FormatTimeValue(number, context, flags | TimeDisplayFlags::kHourUnits);
    case '}': return FormatTimeValue(number, context, flags);
    default: return {};
    }
}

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

TextHandle TextFormatter::LocalizeAndFormat(std::string_view key,
                                            std::initializer_list<Placeholder> arguments) const
{
    return TextHandle(memory, SubstitutePlaceholders(Importer::LocalizeToUTF8(key), arguments, timeContext,
                                                     timeDisplayFlags));
}

} // namespace Tarquil

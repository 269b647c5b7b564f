/*
 * Implements the host's strings. A HostString keeps the address of a heap-allocated std::u16string
 * in its first opaque value, and zero there reads as empty text. Whoever receives one must end it
 * once, through dispose or TakeString, and a count follows those still alive.
 */
#include "HostSuites.h"
#include "SuiteTables.h"

#include <zebcore/Strings.h>

namespace Host {

namespace {

constinit std::atomic<int> gLiveStrings = 0;

const std::u16string* StorageOf(const HostString& string)
{
    return reinterpret_cast<const std::u16string*>(string.opaque[0]);
}

// Overwrites what the HostString held without disposing of it.
Status NewString(std::u16string text, HostString* string)
{
    *string = {{reinterpret_cast<uintptr_t>(new std::u16string(std::move(text)))}};
    ++gLiveStrings;
    return Status::Ok;
}

Status StringFromUTF8(const char* text, HostString* string)
{
    return text ? NewString(zebcore::string::UTF8to16(text), string) : Status::Failed;
}

Status StringFromUTF16(const char16_t* text, HostString* string)
{
    return text ? NewString(text, string) : Status::Failed;
}

Status DisposeString(const HostString* string)
{
    // An empty one isn't counted, and deleting null does nothing. The caller's value keeps the old
    // address, so it mustn't be used again.
    if (StorageOf(*string)) --gLiveStrings;
    delete StorageOf(*string);
    return Status::Ok;
}

Status StringToUTF16(const HostString* string, char16_t* buffer, uint32_t* length)
{
    const std::u16string_view text = TextOf(*string);
    // Compared before the length is overwritten. The length passed in includes room for the final
    // zero, the one handed back doesn't: five characters need 6, and passing 5 fails but reports
    // 5.
    const bool fits = text.size() < *length;
    *length = static_cast<uint32_t>(text.size());
    // Without a buffer the call only asks for the length.
    if (!buffer) return Status::Ok;
    if (!fits) return Status::Failed;
    buffer[text.copy(buffer, text.size())] = 0;
    return Status::Ok;
}

} // namespace

constinit const StringSuite kStringSuite{
    .dispose = DisposeString,
    .fromUTF8 = StringFromUTF8,
    .fromUTF16 = StringFromUTF16,
    .toUTF16 = StringToUTF16,
};

std::u16string_view TextOf(const HostString& string)
{
    // The view points into the string's storage and ends with it.
    return StorageOf(string) ? *StorageOf(string) : std::u16string_view{};
}

std::u16string TakeString(const HostString& string)
{
    // Copied first, since disposing frees what the view points to.
    std::u16string text(TextOf(string));
    DisposeString(&string);
    return text;
}

int LiveStringCount()
{
    return gLiveStrings;
}

} // namespace Host

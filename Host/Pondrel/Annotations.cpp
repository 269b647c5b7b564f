/*
 * Looks up single user data items and gathers keyed metadata from 'meta' boxes. In a 'meta' box
 * 'keys' holds the names and 'ilst' the values, and the two are joined by number. Both kinds of
 * item may wrap their value in a 'data' box, which FindTypedValue unpacks. A broken item is
 * skipped, and a malformed box ends its list.
 */
#include "Annotations.h"

#include "MovieLimits.h"
#include "MovieText.h"

#include <zebcore/Strings.h>

namespace QT {
namespace {

struct TypedValue {
    uint32_t type = 0;
    ByteSpan bytes;
};

// From an item that holds a 'data' box.
std::optional<TypedValue> FindTypedValue(ByteSpan item)
{
    constexpr size_t kTypeAndLocale = 8;
    const ByteSpan data = BoxList::Lenient(item).GetOrEmpty("data"_fourcc);
    if (data.size() < kTypeAndLocale) return std::nullopt;
    return TypedValue{FieldReader(data).U32(), data.subspan(kTypeAndLocale)};
}

std::variant<std::string, ByteSpan> InterpretValue(const TypedValue& value)
{
    constexpr uint32_t kUtf8Type = 1;
    constexpr uint32_t kUtf16Type = 2;
    if (value.type == kUtf16Type) return zebcore::string::UTF16to8(DecodeBigEndianUTF16(value.bytes));
    if (value.type != kUtf8Type) return value.bytes;
    const ByteSpan text = UpToTerminator(value.bytes);
    return std::string(text.begin(), text.end());
}

// ISO puts a version and flags, all zero, where QuickTime has the size of the first child.
BoxList ChildrenOfMetaBox(ByteSpan payload)
{
    // The size is checked first because U32 throws on fewer than four bytes.
    const bool isFullBox = payload.size() >= sizeof(uint32_t) && FieldReader(payload).U32() == 0;
    return BoxList::Lenient(payload.subspan(isFullBox ? sizeof(uint32_t) : 0));
}

void CollectKeyedItems(ByteSpan payload, const MovieBox& movie, Metadata& metadata)
{
    constexpr size_t kVersionAndCount = 8;
    const BoxList children = ChildrenOfMetaBox(payload);
    const ByteSpan keyTable = children.GetOrEmpty("keys"_fourcc);
    if (keyTable.size() < kVersionAndCount) return;
    const BoxList keys = BoxList::Lenient(keyTable.subspan(kVersionAndCount));

    // An item's type is the number of its key.
    for (const BoxList items = BoxList::Lenient(children.GetOrEmpty("ilst"_fourcc));
         const Box& item : items.All()) {
        // Type 1 is index 0. Type 0 wraps round to the largest size_t, which the range check below
        // turns away.
        const size_t index = static_cast<size_t>(item.type) - 1;
        const std::optional<TypedValue> value = FindTypedValue(item.payload);
        if (!value || index >= keys.All().size() ||
            keys.All()[index].payload.size() > Limits::kMetadataKeyLength)
            continue;
        const ByteSpan key = UpToTerminator(keys.All()[index].payload);
        metadata.try_emplace(std::string(key.begin(), key.end()),
                             MetadataItem{InterpretValue(*value), movie.FileOffsetOf(value->bytes)});
    }
}

} // namespace

std::optional<ByteSpan> FindUserData(const BoxList& userData, FourCC type)
{
    const std::optional<ByteSpan> item = userData.Find(type);
    // Only types that begin with this byte are unwrapped; others come back as stored. Without a
    // usable 'data' box the item is read as international text.
    if (!item || CharacterAt(type, 0) != '\xA9') return item;
    const std::optional<TypedValue> value = FindTypedValue(*item);
    return value ? UpToTerminator(value->bytes) : InternationalText(*item);
}

void CollectMetadata(const BoxList& children, const MovieBox& movie, Metadata& metadata)
{
    const BoxList userData = BoxList::Lenient(children.GetOrEmpty("udta"_fourcc));
    // CollectKeyedItems keeps the first value of a key, so the movie's or track's own 'meta' boxes
    // win over those in its user data.
    for (const BoxList* list : {&children, &userData}) {
        for (const Box& box : list->All()) {
            if (box.type == "meta"_fourcc) CollectKeyedItems(box.payload, movie, metadata);
        }
    }
}

} // namespace QT

// Bounded reading of big-endian fields and of boxes. Every byte of a movie's structure is read through these.
#pragma once

#include <Pondrel/SampleDescription.h>
#include <Pondrel/Status.h>

#include <bit>
#include <concepts>
#include <exception>
#include <string_view>

namespace QT {

// Never leaves the parser: its interfaces answer the status instead.
struct ParseFailure : std::exception {
    explicit ParseFailure(Status reason) : status(reason) {}

    Status status;
};

inline void Require(bool condition, Status otherwise = Status::Damaged)
{
    if (!condition) throw ParseFailure(otherwise);
}

template <std::invocable Parse>
auto Attempt(Parse parse) -> Result<decltype(parse())>
{
    try {
        return parse();
    } catch (const ParseFailure& failure) {
        return failure.status;
    }
}

// Reading past the end throws a ParseFailure.
class FieldReader {
public:
    explicit FieldReader(ByteSpan bytes) : mRest(bytes) {}

    ByteSpan Rest() const { return mRest; }
    size_t Remaining() const { return mRest.size(); }

    ByteSpan Take(uint64_t count)
    {
        Require(count <= mRest.size());
        const ByteSpan taken = mRest.first(count);
        mRest = mRest.subspan(count);
        return taken;
    }

    FieldReader& Skip(uint64_t count)
    {
        Take(count);
        return *this;
    }

    uint8_t U8() { return Read<uint8_t>(); }
    uint16_t U16() { return Read<uint16_t>(); }
    uint32_t U32() { return Read<uint32_t>(); }
    uint64_t U64() { return Read<uint64_t>(); }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    int64_t I64() { return static_cast<int64_t>(U64()); }
    double F64() { return std::bit_cast<double>(U64()); }
    FourCC Code() { return FourCC{U32()}; }

    // A field of the given size whose first byte is the length of the text in it.
    ByteSpan PascalString(size_t fieldSize);

private:
    template <std::unsigned_integral T>
    T Read()
    {
        const uint8_t* bytes = Take(sizeof(T)).data();
        T value = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            value = static_cast<T>(value << 8 | bytes[i]);
        return value;
    }

    ByteSpan mRest;
};

// The payload of a box that starts with a version and flags; the fields after them are next.
class FullBoxReader : public FieldReader {
public:
    explicit FullBoxReader(ByteSpan payload) : FieldReader(payload), mVersionAndFlags(U32()) {}

    uint8_t Version() const { return mVersionAndFlags >> 24; }
    bool HasFlag(uint32_t flag) const { return (mVersionAndFlags & flag) != 0; }

private:
    uint32_t mVersionAndFlags;
};

// Entries of one size, left where they are in the movie box.
class EntryTable {
public:
    EntryTable() = default;

    // Reads a 32-bit count and takes that many entries.
    EntryTable(FieldReader& reader, size_t entrySize)
        : mCount(reader.U32()), mEntrySize(entrySize), mEntries(reader.Take(mCount * entrySize))
    {}

    size_t Count() const { return mCount; }
    FieldReader operator[](size_t index) const { return FieldReader(mEntries).Skip(index * mEntrySize); }

private:
    size_t mCount = 0;
    size_t mEntrySize = 0;
    ByteSpan mEntries;
};

struct BoxHeader {
    static constexpr size_t kShortSize = 8;
    static constexpr size_t kLongSize = 16;

    FourCC type = FourCC::None;
    size_t headerSize = 0;
    uint64_t boxSize = 0;

    uint64_t PayloadSize() const { return boxSize - headerSize; }
};

// Empty unless the bytes begin a box that fits the room left for it.
std::optional<BoxHeader> ReadBoxHeader(ByteSpan bytes, uint64_t room);

struct Box {
    FourCC type = FourCC::None;
    ByteSpan payload;
    ByteSpan whole;
};

// The boxes that lie side by side in a payload.
class BoxList {
public:
    // For boxes of which none may be lost unnoticed: a malformed one throws. Terminators and padding are
    // fine.
    static BoxList Strict(ByteSpan payload);

    // For annotations: a malformed box ends the list.
    static BoxList Lenient(ByteSpan payload);

    std::optional<ByteSpan> Find(FourCC type) const;
    ByteSpan Get(FourCC type) const; // Throws without one.
    ByteSpan GetOrEmpty(FourCC type) const { return Find(type).value_or(ByteSpan()); }

    const std::vector<Box>& All() const { return mBoxes; }

private:
    std::vector<Box> mBoxes;
    ByteSpan mUnread;
};

} // namespace QT

// A parsed movie. It never changes and holds no file open, so any thread may ask it anything.
#pragma once

#include <Pondrel/IQTTrack.h>

#include <array>
#include <map>
#include <string_view>
#include <variant>

namespace QT {

struct MetadataItem {
    // UTF-8 text (without a terminator) for the text types; the stored bytes for every other, numbers
    // included.
    std::variant<std::string, ByteSpan> value;

    // Where the stored value begins, from the movie's base offset (IQTMovie::GetBaseOffset).
    uint64_t fileOffset = 0;
};

using Metadata = std::map<std::string, MetadataItem, std::less<>>;
using BoxUuid = std::array<uint8_t, 16>;

// The user-data types that begin with a copyright sign: TextUserDataType("TIM").
constexpr FourCC TextUserDataType(std::string_view letters)
{
    return zebmediatypes::MakeFourCC('\xA9', letters[0], letters[1], letters[2]);
}

class IQTMovie {
public:
    virtual ~IQTMovie() = default;

    // In the file's order; none is null.
    virtual std::span<const TrackRef> GetTracks() const = 0;

    // Whether any track's media is outside the movie file. The file-information record passes this on.
    virtual bool IsReferenceMovie() const = 0;

    // The timescale of the first video track, in which frame times are exact; without one, the movie
    // header's. Never 0.
    virtual uint32_t GetTimescale() const = 0;

    // That of the longest track, in the units of GetTimescale().
    virtual int64_t GetDuration() const = 0;

    // The payload of the movie's first user-data item of the type. For a TextUserDataType it is the bytes of
    // the first text alone, without its length, its language or a terminator.
    virtual std::optional<ByteSpan> GetUserData(FourCC type) const = 0;

    // The keyed items of the movie's 'meta' boxes and then of its tracks'; the first of a key counts.
    virtual const Metadata& GetMetadata() const = 0;

    // Null when there is none.
    const MetadataItem* FindMetadata(std::string_view key) const
    {
        const auto found = GetMetadata().find(key);
        return found == GetMetadata().end() ? nullptr : &found->second;
    }

    // What follows the identifier in a 'uuid' box of the movie box or of its user data.
    virtual std::optional<ByteSpan> FindUuidBox(const BoxUuid& identifier) const = 0;

    // Where in the movie file the metadata items' offsets count from.
    virtual uint64_t GetBaseOffset() const = 0;
};

using MovieRef = std::shared_ptr<const IQTMovie>;

} // namespace QT

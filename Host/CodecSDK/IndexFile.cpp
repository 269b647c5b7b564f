#include "IndexFile.h"

#include "LibavFunctions.h"
#include "MediaFile.h"

#include <zebcore/Guid.h>

#include <algorithm>
#include <cstring>
#include <future>

namespace CodecSDK {
namespace {

// Changed whenever a movie would be indexed otherwise, so that the files written before are made again.
constexpr FourCC kSoundIndex = "SIx5"_fourcc;
constexpr FourCC kPictureIndex = "PIx1"_fourcc;
constexpr uint64_t kMaxIndexBytes = 1 << 30;

// The cache never leaves its machine, so values are stored as they lie in memory.
template <typename T>
concept Storable = std::has_unique_object_representations_v<T>;

struct IndexHeader {
    FourCC kind{};
    uint32_t decoderVersion = 0;
    uint64_t mediaSize = 0;
    zebcore::utility::Guid checksum;

    bool operator==(const IndexHeader&) const = default;
};

IndexHeader MakeHeader(FourCC kind, uint64_t mediaSize, const zebcore::utility::Murmur3MixerState& checksum)
{
    return {kind, LIBAVCODEC_VERSION_INT, mediaSize, zebcore::utility::GetHashResult(checksum)};
}

IndexHeader MakeHeader(FourCC kind, uint64_t mediaSize, std::span<const uint8_t> body)
{
    zebcore::utility::Murmur3MixerState checksum;
    zebcore::utility::UpdateHashState(checksum, body.data(), body.size());
    return MakeHeader(kind, mediaSize, checksum);
}

template <typename T>
std::span<const uint8_t> BytesOf(const T& value)
{
    return {reinterpret_cast<const uint8_t*>(&value), sizeof value};
}

template <typename T>
std::span<const uint8_t> BytesOf(const std::vector<T>& values)
{
    return {reinterpret_cast<const uint8_t*>(values.data()), values.size() * sizeof(T)};
}

// Takes the body's bytes in the order in which they are stored.
template <class Take>
class IndexBody {
public:
    explicit IndexBody(Take take) : mTake(std::move(take)) {}

    void Transfer(const Storable auto& value) { mTake(BytesOf(value)); }

    template <Storable T>
    void Transfer(const std::vector<T>& values)
    {
        Transfer(uint64_t{values.size()});
        mTake(BytesOf(values));
    }

private:
    Take mTake;
};

// The body goes to the file as it is given, a table at a time, with the small values between them gathered
// up: a body as large as a long movie's tables is neither copied nor held whole. The header, whose checksum
// is known only once the body is, is written last, in the place kept for it.
class IndexWriter {
public:
    bool Open(std::u16string_view path)
    {
        return mFile.Create(path, Quorn::Access::Write, Quorn::Sharing::None,
                            Quorn::Disposition::OpenExisting, Quorn::Buffering::Buffered) == Status::Ok &&
               mFile.SetFilePointer(sizeof(IndexHeader)) == Status::Ok;
    }

    void Write(std::span<const uint8_t> bytes)
    {
        if (bytes.size() < kGatheredBytes) {
            if (mGathered.size() + bytes.size() > kGatheredBytes) Flush();
            mGathered.insert(mGathered.end(), bytes.begin(), bytes.end());
            return;
        }
        Flush();
        Put(bytes);
    }

    bool Close(const IndexHeader& header)
    {
        Flush();
        if (mFile.SetFilePointer(0) != Status::Ok) mIsWhole = false;
        Put(BytesOf(header));
        return mFile.Close() == Status::Ok && mIsWhole;
    }

private:
    static constexpr size_t kGatheredBytes = 64 << 10;

    void Flush()
    {
        Put(mGathered);
        mGathered.clear();
    }

    void Put(std::span<const uint8_t> bytes)
    {
        if (mIsWhole && !bytes.empty()) mIsWhole = mFile.Write(bytes).IsWhole(bytes.size());
    }

    Quorn::File mFile;
    std::vector<uint8_t> mGathered;
    bool mIsWhole = true;
};

// After a failure it reads nothing more.
class IndexReader {
public:
    IndexReader(std::u16string_view path, FourCC kind, uint64_t mediaSize) : mFile(path)
    {
        if (mFile.Size() <= kMaxIndexBytes) mRest = mFile.Read(0, mFile.Size(), 0);
        IndexHeader header;
        Transfer(header);
        if (header != MakeHeader(kind, mediaSize, mRest)) mFailed = true;
    }

    void Transfer(Storable auto& value) { Take(&value, sizeof value); }

    template <Storable T>
    void Transfer(std::vector<T>& values)
    {
        uint64_t count = 0;
        Transfer(count);
        if (count > mRest.size() / sizeof(T)) mFailed = true;
        if (mFailed || count == 0) return;
        values.resize(count);
        Take(values.data(), count * sizeof(T));
    }

    bool HasMore() const { return !mFailed && !mRest.empty(); }
    bool HasFailed() const { return mFailed; }

private:
    void Take(void* data, size_t size)
    {
        if (size > mRest.size()) mFailed = true;
        if (mFailed) return;
        std::memcpy(data, mRest.data(), size);
        mRest = mRest.subspan(size);
    }

    DiskFile mFile;
    std::span<const uint8_t> mRest;
    bool mFailed = false;
};

void TransferSound(auto& file, auto& track)
{
    file.Transfer(track.codec);
    file.Transfer(track.format);
    file.Transfer(track.delay);
    file.Transfer(track.length);
    file.Transfer(track.codecData);
    file.Transfer(track.packets);
    file.Transfer(track.trims);
}

void TransferPictures(auto& file, auto& track)
{
    file.Transfer(track.format);
    file.Transfer(track.packets);
}

// The checksum finds accidents; this keeps a forged index from leading a reader astray.
bool IsPlausible(const SoundTrack& track)
{
    const auto isInRange = [](const IndexedPacket& packet) {
        return packet.size <= kMaxSoundPacketBytes && packet.position >= -kMaxPosition &&
               packet.position <= kMaxPosition;
    };
    const auto isTrimInRange = [&track](const PacketTrim& trim) {
        return trim.packet < track.packets.size() && trim.frames >= 0 && trim.frames <= kMaxPosition;
    };
    return track.format.IsSupported() && track.delay >= 0 && track.delay <= track.length &&
           track.length <= kMaxPosition && std::ranges::all_of(track.packets, isInRange) &&
           std::ranges::is_sorted(track.packets, {}, &IndexedPacket::position) &&
           std::ranges::all_of(track.trims, isTrimInRange) &&
           std::ranges::is_sorted(track.trims, {}, &PacketTrim::packet);
}

// The body is gone through twice at once: for its checksum, on a thread of its own where there is one to
// spare, and to be written.
bool SaveIndex(std::u16string_view path, FourCC kind, uint64_t mediaSize, const auto& transfer)
{
    IndexWriter file;
    if (!file.Open(path)) return false;
    auto checksum = std::async(std::launch::async | std::launch::deferred, [&transfer] {
        zebcore::utility::Murmur3MixerState state;
        IndexBody hashed([&state](std::span<const uint8_t> bytes) {
            zebcore::utility::UpdateHashState(state, bytes.data(), bytes.size());
        });
        transfer(hashed);
        return state;
    });
    IndexBody written([&](std::span<const uint8_t> bytes) { file.Write(bytes); });
    transfer(written);
    return file.Close(MakeHeader(kind, mediaSize, checksum.get()));
}

} // namespace

bool WriteSoundIndex(std::u16string_view path, uint64_t mediaSize, const MovieIndex& movie)
{
    return SaveIndex(path, kSoundIndex, mediaSize, [&](auto& file) {
        file.Transfer(uint8_t{movie.picture.has_value()});
        for (const SoundTrack& track : movie.sound)
            TransferSound(file, track);
    });
}

bool WritePictureIndex(std::u16string_view path, uint64_t mediaSize, const PictureTrack& track)
{
    return SaveIndex(path, kPictureIndex, mediaSize, [&](auto& file) { TransferPictures(file, track); });
}

std::optional<SoundIndex> ReadSoundIndex(std::u16string_view path, uint64_t mediaSize)
{
    IndexReader file(path, kSoundIndex, mediaSize);
    uint8_t movieHasPictures = 0;
    file.Transfer(movieHasPictures);
    std::vector<SoundTrack> tracks;
    while (file.HasMore())
        TransferSound(file, tracks.emplace_back());
    if (file.HasFailed() || !std::ranges::all_of(tracks, IsPlausible)) return std::nullopt;
    return SoundIndex{std::move(tracks), movieHasPictures != 0};
}

std::optional<PictureTrack> ReadPictureIndex(std::u16string_view path, uint64_t mediaSize)
{
    IndexReader file(path, kPictureIndex, mediaSize);
    PictureTrack track;
    TransferPictures(file, track);
    if (file.HasFailed()) return std::nullopt;
    return track;
}

} // namespace CodecSDK

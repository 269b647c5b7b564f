// The frame cache: least recently used first out, within a byte budget. Its lock covers only the
// bookkeeping; frames are shared, never copied, and those that leave are freed outside it.
//
// Frames have one shelf, and all else (bytes read from files, windows of sound) has a small one of its own.
// Such data is soon used and cheap to make again, so it mustn't push frames out or fill the budget.
#pragma once

#include <Plenar/Plenar.h>

#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Host {

// One place in the cache. A frame's place holds it in any number of formats and variants.
struct CacheKey {
    enum class Kind { Frame, Raw, Named };

    static CacheKey OfFrame(PoolID pool, uint32_t clipID, int32_t index)
    {
        return {Kind::Frame, pool, clipID, index, {}};
    }
    static CacheKey OfRaw(PoolID pool, uint32_t key) { return {Kind::Raw, pool, 0, key, {}}; }
    static CacheKey OfName(std::string name) { return {Kind::Named, 0, 0, 0, std::move(name)}; }

    auto operator<=>(const CacheKey&) const = default;

    Kind kind;
    PoolID pool;
    uint32_t clipID;
    int64_t index;
    std::string name;
};

// The kinds that frames are filed under. The importer files pictures as any kind and the bytes of samples
// as compressed ones, and looks frames up as any kind; the host's own look-ups ask for one or the other.
namespace CacheKinds {
inline constexpr uint32_t kAny = 0xFFFFFFFF;
inline constexpr uint32_t kCompressed = 4;
inline constexpr uint32_t kPictures = 0; // anything but compressed bytes
} // namespace CacheKinds

struct CacheVariant {
    // All zeros is taken for Rec. 709.
    static CacheVariant Of(std::span<const uint8_t> settings, const zebcore::utility::Guid& colorSpace,
                           uint32_t kind = CacheKinds::kAny);

    // Strict: the kind that a look-up asks for must be the kind that the frame was filed under.
    bool Matches(const CacheVariant& wanted) const;

    std::vector<uint8_t> settings;
    std::optional<zebcore::utility::Guid> colorSpace; // none goes with any
    uint32_t kind = CacheKinds::kAny;
};

// What the host asks for when it wants a frame of this format: the bytes of a sample for a pass-through
// format that isn't a GPU one, pictures otherwise.
uint32_t CacheKindFor(HostPixelFormat format);

class FrameCache {
public:
    static constexpr size_t kDefaultBudget = size_t{512} << 20;
    // The small shelf gets one of this many parts of the budget.
    static constexpr size_t kBudgetParts = 32;

    // While it lives, what is in its place or arrives there stays, over the budget if need be. So whoever
    // asked for a frame gets it, however small the cache.
    class Claim {
    public:
        Claim(FrameCache& cache, CacheKey key);
        ~Claim();
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;

        // Empties the place unless another claims it too, so that its memory is reused while it is warm.
        void Discard();

    private:
        FrameCache& mCache;
        CacheKey mKey;
    };

    // Replaces an entry of the same format and variant. A shelf's newest entry stays, whatever its size.
    void Add(const CacheKey& key, Pln::PlenarPtr frame, CacheVariant variant = {});
    // Null when there is none. Zeros in the format stand for any size and any pixel format.
    Pln::PlenarPtr Find(const CacheKey& key, const FrameFormat& format = {},
                        const CacheVariant& variant = {});
    void Flush();

    void SetBudget(size_t bytes);
    size_t Budget() const;
    size_t UsedBytes() const;
    // Memory that a clip holds elsewhere counts against the budget.
    void Reserve(PoolID pool, size_t bytes);

private:
    struct Entry {
        CacheKey key;
        CacheVariant variant;
        Pln::PlenarPtr frame;
        size_t bytes;
    };
    using Entries = std::list<Entry>;
    using Index = std::multimap<CacheKey, Entries::iterator>;

    struct Shelf {
        Entries oldestFirst;
        size_t bytes = 0;
    };

    // Holds the lock; on its way out it brings the cache within the budget and frees what has left.
    class Change;

    Shelf& ShelfOf(const CacheKey& key) { return key.kind == CacheKey::Kind::Frame ? mFrames : mOthers; }
    Index::iterator Locate(const CacheKey& key, const FrameFormat& format, const CacheVariant& variant);

    mutable std::mutex mMutex;
    Shelf mFrames;
    Shelf mOthers;
    Index mIndex;
    std::multiset<CacheKey> mClaims;
    std::map<PoolID, size_t> mReserved;
    size_t mBudget = kDefaultBudget;
};

// The one behind the cache suite.
FrameCache& GetFrameCache();

} // namespace Host

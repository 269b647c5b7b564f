/*
 * Holds frames and other data in two lists ordered by use, with one multimap that indexes both by
 * key. Whatever may shrink the cache or its room goes through a Change, which holds the mutex,
 * gathers the entries that leave and evicts down to the budget when it is destroyed. Claims exempt
 * their keys from that eviction, and reservations lower the room that it works with. Find takes
 * the mutex by itself, as it only moves an entry to the newest end.
 */
#include "HostFrameCache.h"

#include "Activity.h"
#include "HostConfiguration.h"
#include "HostFrames.h"

#include <PixelFormatTable.h>

#include <algorithm>
#include <array>

namespace Host {

namespace {

bool Satisfies(const FrameFormat& found, const FrameFormat& wanted)
{
    // Only zeros in both dimensions stand for any size: 1920 by 0 is compared as it is.
    const bool anySize = wanted.width == 0 && wanted.height == 0;
    return (anySize || (found.width == wanted.width && found.height == wanted.height)) &&
           (wanted.pixelFormat == HostPixelFormat::Any || found.pixelFormat == wanted.pixelFormat);
}

} // namespace

CacheVariant CacheVariant::Of(std::span<const uint8_t> settings, const zebcore::utility::Guid& colorSpace,
                              uint32_t kind)
{
    // A variant made here always names a colour space. A default-constructed one names none, so it
    // goes with any.
    return {{settings.begin(), settings.end()},
            colorSpace.IsEmpty() ? Ost::ColorSpaces::OR709VmxSDKColorSpaceID() : colorSpace,
            kind};
}

bool CacheVariant::Matches(const CacheVariant& wanted) const
{
    // This is the filed variant, and the two sides aren't interchangeable. When strict, an entry
    // filed as kAny counts as a picture: it answers kAny and kPictures but not kCompressed, while
    // a look-up for kAny takes an entry of every kind.
    const bool isPicture = kind != CacheKinds::kCompressed;
    const bool isKindWanted = !GetConfiguration().Strict() || wanted.kind == CacheKinds::kAny ||
                              (wanted.kind == CacheKinds::kPictures ? isPicture : wanted.kind == kind);
    return settings == wanted.settings && isKindWanted &&
           (!colorSpace || !wanted.colorSpace || colorSpace == wanted.colorSpace);
}

uint32_t CacheKindFor(HostPixelFormat format)
{
    // The formats in which the host's decoders deliver frames that stay on the GPU.
    static constexpr std::array kGPUFormats{
        "@v26"_pixels, "@y40"_pixels, "@y41"_pixels, "@y42"_pixels, "@y46"_pixels, "@y47"_pixels,
        "@y48"_pixels, "@y49"_pixels, "@y50"_pixels, "@y51"_pixels, "@y52"_pixels, "@y61"_pixels,
        "@y62"_pixels, "@y63"_pixels, "@y71"_pixels, "@y72"_pixels, "@y73"_pixels, "@v42"_pixels,
        "@v52"_pixels, "@v62"_pixels, "@v72"_pixels, "@PRB"_pixels, "@PRb"_pixels};
    const bool isCompressed = HostPixels::Describe(format).IsPassThrough() &&
                              std::ranges::find(kGPUFormats, format) == kGPUFormats.end();
    return isCompressed ? CacheKinds::kCompressed : CacheKinds::kPictures;
}

class FrameCache::Change {
public:
    explicit Change(FrameCache& cache) : mCache(cache), mLock(cache.mMutex) {}
    // The body runs with the mutex still held. The small shelf goes first because frames get
    // whatever it leaves: of 512 MB with nothing reserved it may keep 16, and if it holds 6,
    // frames may fill 506. It can exceed its share through claims or its newest entry, hence the
    // min, which keeps the unsigned subtraction from wrapping.
    ~Change()
    {
        const size_t room = Room();
        Evict(mCache.mOthers, room / kBudgetParts);
        Evict(mCache.mFrames, room - std::min(room, mCache.mOthers.bytes));
    }

    // Splicing moves the node without freeing it, so the frame outlives the lock in mLeaving. The
    // index entry goes last because the steps before it read it. Returns the next place, for loops
    // that remove as they go.
    Index::iterator Remove(Index::iterator place)
    {
        Shelf& shelf = mCache.ShelfOf(place->first);
        shelf.bytes -= place->second->bytes;
        mLeaving.splice(mLeaving.end(), shelf.oldestFirst, place->second);
        return mCache.mIndex.erase(place);
    }

private:
    size_t Room() const
    {
        // Stops at zero when clips reserve more than the budget: 100 less 70 leaves 30, and a
        // further 50 leaves 0.
        size_t room = mCache.mBudget;
        for (const auto& [pool, bytes] : mCache.mReserved)
            room -= std::min(room, bytes);
        return room;
    }

    void Evict(Shelf& shelf, size_t room)
    {
        Entries& entries = shelf.oldestFirst;
        // An empty shelf has zero bytes, so the first test ends the loop before std::next could
        // step past the end.
        for (auto next = entries.begin(); shelf.bytes > room && std::next(next) != entries.end();) {
            // Advance first: Remove moves this node to another list, and its iterator would go on
            // from there.
            const auto entry = next++;
            // Claimed bytes still count, so newer unclaimed entries may have to go instead.
            if (mCache.mClaims.contains(entry->key)) continue;
            const auto [first, last] = mCache.mIndex.equal_range(entry->key);
            // Several formats and variants can share the key, so the list position tells which
            // index entry is meant.
            Remove(std::find_if(first, last, [&](const auto& place) { return place.second == entry; }));
        }
    }

    FrameCache& mCache;
    Entries mLeaving; // before the lock, so that it goes after it
    std::scoped_lock<std::mutex> mLock;
};

FrameCache::Claim::Claim(FrameCache& cache, CacheKey key) : mCache(cache), mKey(std::move(key))
{
    const std::scoped_lock lock(mCache.mMutex);
    // A multiset, so that each of several claims on one key counts. Nothing can become evictable
    // here, so a plain lock will do.
    mCache.mClaims.insert(mKey);
}

FrameCache::Claim::~Claim()
{
    // A Change rather than a lock, because what this claim kept may now have to go.
    const Change change(mCache);
    // Erasing by key would drop the claims of others as well.
    mCache.mClaims.erase(mCache.mClaims.find(mKey));
}

void FrameCache::Claim::Discard()
{
    Change change(mCache);
    // One of the count is this claim itself.
    if (mCache.mClaims.count(mKey) > 1) return;
    for (auto [place, last] = mCache.mIndex.equal_range(mKey); place != last;)
        place = change.Remove(place);
}

void FrameCache::Add(const CacheKey& key, Pln::PlenarPtr frame, CacheVariant variant)
{
    // Other data gets the empty format, which matches any, so it replaces an entry of the same key
    // and variant whatever that entry's format.
    const FrameFormat format = key.kind == CacheKey::Kind::Frame ? frame->Format() : FrameFormat{};
    const size_t bytes = FootprintOf(*frame);
    {
        // The inner block ends the Change, so evicting, unlocking and freeing are over before
        // NotifyProgress is called.
        Change change(*this);
        if (const auto earlier = Locate(key, format, variant); earlier != mIndex.end())
            change.Remove(earlier);
        Shelf& shelf = ShelfOf(key);
        // The new entry goes to the newest end, which Evict doesn't touch.
        shelf.oldestFirst.push_back({key, std::move(variant), std::move(frame), bytes});
        mIndex.emplace(key, std::prev(shelf.oldestFirst.end()));
        shelf.bytes += bytes;
    }
    if (key.kind == CacheKey::Kind::Frame) NotifyProgress();
}

Pln::PlenarPtr FrameCache::Find(const CacheKey& key, const FrameFormat& format, const CacheVariant& variant)
{
    const std::scoped_lock lock(mMutex);
    const auto found = Locate(key, format, variant);
    if (found == mIndex.end()) return nullptr;
    Entries& entries = ShelfOf(key).oldestFirst;
    // Marks the entry as newest. Splicing keeps the iterators in the index valid.
    entries.splice(entries.end(), entries, found->second);
    return found->second->frame;
}

void FrameCache::Flush()
{
    Change change(*this);
    // Takes claimed entries too.
    while (!mIndex.empty())
        change.Remove(mIndex.begin());
}

void FrameCache::SetBudget(size_t bytes)
{
    const Change change(*this);
    // The Change evicts down to the new budget as it ends.
    mBudget = bytes;
}

size_t FrameCache::Budget() const
{
    const std::scoped_lock lock(mMutex);
    return mBudget;
}

size_t FrameCache::UsedBytes() const
{
    const std::scoped_lock lock(mMutex);
    return mFrames.bytes + mOthers.bytes;
}

void FrameCache::Reserve(PoolID pool, size_t bytes)
{
    // A later amount for the same pool replaces the earlier one, and zero withdraws it.
    const Change change(*this);
    if (bytes == 0)
        mReserved.erase(pool);
    else
        mReserved[pool] = bytes;
}

// The caller holds the mutex. When several entries match, the one indexed first is taken.
FrameCache::Index::iterator FrameCache::Locate(const CacheKey& key, const FrameFormat& format,
                                               const CacheVariant& variant)
{
    const auto [first, last] = mIndex.equal_range(key);
    const auto found = std::find_if(first, last, [&](const auto& place) {
        return Satisfies(place.second->frame->Format(), format) && place.second->variant.Matches(variant);
    });
    return found == last ? mIndex.end() : found;
}

// Never destroyed: tasks may still add frames while the process ends.
FrameCache& GetFrameCache()
{
    static auto& cache = *new FrameCache;
    return cache;
}

} // namespace Host

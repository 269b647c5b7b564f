#include <zebcore/RecycledMemory.h>

#include "RecycledBlocks.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace zebcore::allocator {

namespace {

constexpr size_t kLargestBlock = size_t{2} << 30;
constexpr size_t kHugePage = size_t{2} << 20;

// Sanitizers see a stray access only in memory that is really freed and no larger than was asked for.
#ifdef TARQUIL_SANITIZED
constexpr bool kRecycles = false;
#else
constexpr bool kRecycles = true;
#endif

// Samples differ a little in size, so sizes are rounded up to a few steps an octave and blocks fit again.
size_t CapacityFor(size_t size)
{
    constexpr size_t kStepsPerOctave = 4;
    if (!kRecycles) return size;
    const size_t step = std::max(std::bit_floor(size) / kStepsPerOctave, RecycledMemory::kAlignment);
    return (size + step - 1) / step * step;
}

// Frames stay out of the heap, where they would leave holes that nothing fits.
bool IsMapped(size_t capacity)
{
    return kRecycles && capacity >= kHugePage;
}

// Huge pages save most of the faults that first touching a frame would cost.
void* MapHugePages(size_t capacity)
{
    void* memory = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    madvise(memory, capacity, MADV_HUGEPAGE);
    return memory;
}

struct Taken {
    uint8_t* memory;
    size_t capacity; // at least what was asked for
    bool isZero;     // as the system maps it, untouched
};

Taken AllocateFresh(size_t capacity)
{
    if (IsMapped(capacity)) return {static_cast<uint8_t*>(MapHugePages(capacity)), capacity, true};
    void* memory = nullptr;
    if (posix_memalign(&memory, RecycledMemory::kAlignment, capacity) != 0) throw std::bad_alloc();
    return {static_cast<uint8_t*>(memory), capacity, false};
}

void Free(uint8_t* memory, size_t capacity)
{
    if (IsMapped(capacity))
        munmap(memory, capacity);
    else
        std::free(memory);
}

class Recycler {
public:
    // The block freed last is the likeliest to be in the processor's caches still. Without one of the
    // capacity, the newest that is at most half again as large serves: the bytes of a group of samples vary
    // more than the steps between capacities, and blocks of every step would pile up here unused.
    Taken Take(size_t capacity)
    {
        std::unique_lock lock(mMutex);
        auto found = std::ranges::find(mNewestFirst, capacity, &Block::capacity);
        if (found == mNewestFirst.end()) found = NewestHolding(capacity);
        if (found == mNewestFirst.end()) {
            lock.unlock();
            return AllocateFresh(capacity);
        }
        const Block block = *found;
        mBytes -= block.capacity;
        mNewestFirst.erase(found);
        return {block.memory, block.capacity, false};
    }

    void Give(uint8_t* memory, size_t capacity)
    {
        std::unique_lock lock(mMutex);
        mNewestFirst.push_front({memory, capacity});
        mBytes += capacity;
        while (mBytes > kBudget || mNewestFirst.size() > kMostBlocks) {
            const Block oldest = mNewestFirst.back();
            mNewestFirst.pop_back();
            mBytes -= oldest.capacity;
            lock.unlock();
            Free(oldest.memory, oldest.capacity);
            lock.lock();
        }
    }

private:
    static constexpr size_t kBudget = kRecycles ? size_t{256} << 20 : 0;
    static constexpr size_t kMostBlocks = 256;

    struct Block {
        uint8_t* memory;
        size_t capacity;
    };

    std::deque<Block>::iterator NewestHolding(size_t capacity)
    {
        const size_t largest = capacity + capacity / 2;
        return std::ranges::find_if(mNewestFirst, [&](const Block& block) {
            return block.capacity > capacity && block.capacity <= largest;
        });
    }

    std::mutex mMutex;
    std::deque<Block> mNewestFirst;
    size_t mBytes = 0;
};

// Never destroyed: blocks come back while other statics go.
Recycler& TheRecycler()
{
    static auto& recycler = *new Recycler;
    return recycler;
}

} // namespace

RecycledMemory::RecycledMemory(size_t size)
{
    Resize(size);
}

RecycledMemory::~RecycledMemory()
{
    TheRecycler().Give(mData, mCapacity);
}

std::shared_ptr<RecycledMemory> RecycledMemory::Create(size_t size)
{
    return std::make_shared<RecycledMemory>(size);
}

std::shared_ptr<RecycledMemory> RecycledMemory::Create(std::span<const uint8_t> contents)
{
    auto block = Create(contents.size());
    std::ranges::copy(contents, block->Data());
    return block;
}

void RecycledMemory::Resize(size_t size)
{
    if (size > kLargestBlock) throw std::bad_alloc();
    if (size + kSlack > mCapacity) {
        const Taken taken = TheRecycler().Take(CapacityFor(size + kSlack));
        std::copy_n(mData, mSize, taken.memory);
        if (mData) TheRecycler().Give(mData, mCapacity);
        mData = taken.memory;
        mCapacity = taken.capacity;
    }
    mSize = size;
    std::memset(mData + size, 0, kSlack);
}

RecycledBlock TakeClearedBlock(size_t size)
{
    if (size > kLargestBlock) throw std::bad_alloc();
    const Taken taken = TheRecycler().Take(CapacityFor(size));
    if (!taken.isZero) std::memset(taken.memory, 0, size);
    return {taken.memory, taken.capacity};
}

void GiveBlock(const RecycledBlock& block)
{
    if (block.memory) TheRecycler().Give(block.memory, block.capacity);
}

} // namespace zebcore::allocator

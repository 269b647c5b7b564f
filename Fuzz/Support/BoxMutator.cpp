/*
 * Mutates a movie along its box structure. A `Mutator` first lists the boxes, each with the
 * offsets of those around it, then replaces one box and corrects the sizes of the outer ones.
 * `MutateMovie` copies the result back into the buffer, or leaves the turn to libFuzzer's own
 * mutation when there is no usable result.
 */
#include "BoxMutator.h"

#include "BoxBuilder.h"

#include <boost/endian/conversion.hpp>

#include <algorithm>
#include <map>
#include <random>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t room);

namespace Fuzz {

namespace {

using namespace Testing;

constexpr size_t kFieldSize = sizeof(uint32_t);
// A box starts with its size and its type, four bytes each, and the size includes this header.
constexpr size_t kHeaderSize = 2 * kFieldSize;

// The boxes that hold others, with the size of the fields that come first.
const std::map<FourCC, size_t> kContainers{
    {"moov"_fourcc, 0}, {"trak"_fourcc, 0}, {"edts"_fourcc, 0}, {"mdia"_fourcc, 0}, {"minf"_fourcc, 0},
    {"dinf"_fourcc, 0}, {"stbl"_fourcc, 0}, {"udta"_fourcc, 0}, {"meta"_fourcc, 0}, {"ilst"_fourcc, 0},
    {"dref"_fourcc, 8}, {"stsd"_fourcc, 8}, {"keys"_fourcc, 8}};

constexpr uint32_t kEdgeValues[] = {0,       1,       2,        0x7FFF,     0x8000,     0xFFFF,
                                    0x10000, 0x10001, 0xFFFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};

struct Box {
    size_t offset = 0;
    size_t size = 0;
    std::vector<size_t> around; // the offsets of the boxes that hold it
};

uint32_t FieldAt(std::span<const uint8_t> bytes, size_t offset)
{
    return boost::endian::load_big_u32(&bytes[offset]);
}

// Walks the boxes of one level and goes down into known containers. `box` is a copy that moves
// along the level while its `around` stays the same.
void ListBoxes(std::span<const uint8_t> movie, Box box, std::vector<Box>& boxes)
{
    for (; box.offset + kHeaderSize <= movie.size(); box.offset += box.size) {
        box.size = FieldAt(movie, box.offset);
        // Ends this level but keeps the boxes already found. The lower limit also guarantees
        // progress, since a size of 0 would repeat the same offset forever.
        if (box.size < kHeaderSize || box.size > movie.size() - box.offset) return;
        boxes.push_back(box);

        const auto container = kContainers.find(FourCC{FieldAt(movie, box.offset + kFieldSize)});
        if (container == kContainers.end()) continue;
        // Children start behind the header and the container's own fields: for an `stsd` at offset
        // 100, at 100 + 8 + 8 = 116.
        Box child{box.offset + kHeaderSize + container->second, 0, box.around};
        child.around.push_back(box.offset);
        // The shortened span keeps children from reaching past their container, while offsets
        // still count from the start of the movie.
        ListBoxes(movie.first(box.offset + box.size), child, boxes);
    }
}

class Mutator {
public:
    Mutator(std::span<const uint8_t> movie, unsigned seed) : mMovie(movie), mRandom(seed)
    {
        ListBoxes(movie, {}, mBoxes);
    }

    // Empty when it is the turn of a change that knows nothing of boxes, which is what reaches the samples.
    Bytes Mutate()
    {
        constexpr size_t kBlindTurns = 3;
        if (mBoxes.empty() || Below(kBlindTurns) == 0) return {};
        const Box& box = AnyBox();
        const Bytes replacement = ReplacementFor(BytesOf(box));

        Bytes movie(mMovie.begin(), mMovie.begin() + box.offset);
        // Outer boxes start before this one, so their size fields are in the part already copied.
        // For an outer size of 100, replacing 20 bytes by 40 gives 120. When the box shrinks, the
        // unsigned difference wraps around and the sum still comes out right.
        for (const size_t outer : box.around)
            boost::endian::store_big_u32(&movie[outer],
                                         FieldAt(movie, outer) + replacement.size() - box.size);
        return Concat({movie, replacement, {mMovie.begin() + box.offset + box.size, mMovie.end()}});
    }

private:
    size_t Below(size_t limit) { return mRandom() % limit; }
    const Box& AnyBox() { return mBoxes[Below(mBoxes.size())]; }
    Bytes BytesOf(const Box& box) const { return {&mMovie[box.offset], &mMovie[box.offset] + box.size}; }

    Bytes ReplacementFor(const Bytes& box)
    {
        // Out of ten turns, on average one drops the box, one doubles it, one puts a copy of some
        // box before it, three set an edge value and four mutate the contents.
        constexpr size_t kChoices = 10;
        switch (Below(kChoices)) {
        case 0: return {};
        case 1: return Concat({box, box});
        case 2: return Concat({BytesOf(AnyBox()), box});
        case 3:
        case 4:
        case 5: return WithEdgeValue(box);
        default: return WithOtherContents(box);
        }
    }

    Bytes WithEdgeValue(Bytes box)
    {
        // Rounds down to an even offset, so four bytes always fit: a box of 8 bytes gives 0, 2 or
        // 4. Offset 0 overwrites the box's own size.
        const size_t offset = Below(box.size() - kFieldSize + 1) & ~size_t{1};
        boost::endian::store_big_u32(&box[offset], kEdgeValues[Below(std::size(kEdgeValues))]);
        return box;
    }

    static Bytes WithOtherContents(Bytes box)
    {
        constexpr size_t kMostGrowth = 64;
        // The size field is held back from the mutation and rewritten afterwards to match the new
        // length, but the type may change along with the contents.
        const size_t size = box.size() - kFieldSize;
        box.resize(box.size() + kMostGrowth);
        box.resize(kFieldSize + LLVMFuzzerMutate(&box[kFieldSize], size, size + kMostGrowth));
        boost::endian::store_big_u32(box.data(), box.size());
        return box;
    }

    std::span<const uint8_t> mMovie;
    std::minstd_rand mRandom;
    std::vector<Box> mBoxes;
};

} // namespace

size_t MutateMovie(std::span<uint8_t> buffer, size_t size, unsigned seed)
{
    const Bytes movie = Mutator(buffer.first(size), seed).Mutate();
    // Empty also when the movie's only box was dropped. With room equal to its size, a movie can't
    // grow in this blind mutation; an empty one may fill the buffer.
    if (movie.empty() || movie.size() > buffer.size())
        return LLVMFuzzerMutate(buffer.data(), size, size == 0 ? buffer.size() : size);
    std::ranges::copy(movie, buffer.begin());
    return movie.size();
}

} // namespace Fuzz

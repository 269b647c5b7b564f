#include "AVCIntraDecompressor.h"

#include "BigEndian.h"
#include "H264Bits.h"
#include "H264SliceEdges.h"
#include "HostConfiguration.h"

#include <Brasque/CodecSettings.h>

#include <PixelFormatTable.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <tuple>
#include <utility>

namespace Brasque {
namespace {

constexpr std::array<uint8_t, 4> kLongStartCode{0, 0, 0, 1};

// Where each unit's length stands, if the sample is exactly a row of units with their lengths.
std::vector<size_t> FindUnitLengths(std::span<const uint8_t> sample)
{
    std::vector<size_t> offsets;
    size_t offset = 0;
    while (const auto length = ReadBigEndian<uint32_t>(sample, offset)) {
        if (*length == 0) break;
        offsets.push_back(offset);
        offset += sizeof(uint32_t) + *length;
    }
    if (offset != sample.size()) offsets.clear();
    return offsets;
}

constexpr int kMacroblockPixels = 16;

// The rest of the sample after the next start code, whose first byte is a unit's header. It looks for the
// last byte of the code, which the slices' data hold far less often than the zeros.
std::span<const uint8_t> NextUnit(std::span<const uint8_t> sample)
{
    constexpr size_t kZeros = 2;
    for (size_t at = kZeros; at < sample.size(); ++at) {
        const void* one = std::memchr(&sample[at], 1, sample.size() - at);
        if (!one) break;
        at = static_cast<const uint8_t*>(one) - sample.data();
        if (sample[at - 1] == 0 && sample[at - 2] == 0) return sample.subspan(at + 1);
    }
    return sample.last(0);
}

std::vector<std::span<const uint8_t>> UnitsOf(std::span<const uint8_t> sample)
{
    constexpr size_t kUsualUnits = 16; // the parameter sets and the slices of most pictures
    std::vector<std::span<const uint8_t>> units;
    units.reserve(kUsualUnits);
    for (auto unit = NextUnit(sample); !unit.empty(); unit = NextUnit(unit))
        units.push_back(unit);
    return units;
}

// The standard fixes both, whatever the parameter sets say.
void TakeStandardColours(Lmb::DecodedPicture& picture)
{
    picture.matrix = HostPixels::YUVMatrix::Rec709;
    picture.range = HostPixels::ColorRange::Video;
}

bool IsSlice(std::span<const uint8_t> unit)
{
    const int type = unit.front() & kUnitTypeMask;
    return type == kSlice || type == kIDRSlice;
}

// Looks no further than the first slice.
bool BringsParameterSets(std::span<const uint8_t> sample)
{
    for (sample = NextUnit(sample); !sample.empty(); sample = NextUnit(sample)) {
        if ((sample.front() & kUnitTypeMask) == kSequenceParameterSet) return true;
        if (IsSlice(sample)) return false;
    }
    return false;
}

// All slices of a picture are of one type, so the first tells.
bool IsIDRPicture(std::span<const uint8_t> sample)
{
    for (sample = NextUnit(sample); !sample.empty(); sample = NextUnit(sample))
        if (IsSlice(sample)) return (sample.front() & kUnitTypeMask) == kIDRSlice;
    return false;
}

// The slice header's first number, an unsigned Exp-Golomb code right after the unit's header.
std::optional<uint32_t> FirstMacroblockOf(std::span<const uint8_t> unit)
{
    constexpr int kLongestCode = 16;
    constexpr size_t kLongestBytes = 5; // a code of kLongestCode zeros
    H264Bits bits(unit, kLongestBytes);
    const uint32_t first = bits.Unsigned(kLongestCode);
    return bits.Failed() ? std::nullopt : std::optional(first);
}

} // namespace

// A real host's decoder may complete an asynchronous decode after the call, on a thread of its own, as long
// as it completes them in the order of the calls.
CodecErrorType AVCIntraDecompressor::DecompressPixelsAsync(const Completion& completion,
                                                           const CompressedSample& sample,
                                                           const FrameFormat& format, Qpix frame,
                                                           const DecodeInfo& info)
{
    if (!Host::GetConfiguration().Strict())
        return LibavDecompressor::DecompressPixelsAsync(completion, sample, format, frame, info);
    if (!mCompletions)
        mCompletions = zebcore::threads::CreateSubExecutor(zebcore::threads::GetCPUBoundExecutor(), 1);
    // The caller keeps this decompressor, the bytes and the frame until the completion has run, which may let
    // go of all three.
    mCompletions->Post([this, completion, sample, format, frame, info] {
        Qpix decoded = frame;
        completion(DecompressPixels(sample, format, decoded, info), decoded);
    });
    return CodecErrorType::None;
}

// Decoders belong to their pools already, so they have no use for the ID.
CodecParams MakeMainConceptIntraCodecParams(PoolID)
{
    return {};
}

bool AVCIntraDecompressor::TakeSettings(const CodecParams&, const zebcore::proplist::PropList& properties)
{
    mTableIndex = properties.Get<int32_t>(Property::kSPSTableIndex).value_or(0);
    return true;
}

// Many of these streams have only one IDR picture, or none.
void AVCIntraDecompressor::Configure(AVCodecContext& context) const
{
    context.flags2 |= AV_CODEC_FLAG2_SHOW_ALL;
    if (mSliceThreads < 2) return;
    context.thread_type = FF_THREAD_SLICE;
    context.thread_count = mSliceThreads;
}

// The context's execute is the user's to replace. libavcodec runs a picture's slices through it, and drops
// their answers.
void AVCIntraDecompressor::Opened(AVCodecContext& context)
{
    mTally.execute = nullptr;
    if (!(context.active_thread_type & FF_THREAD_SLICE)) return;
    mTally.execute = context.execute;
    mTally.getBuffer = context.get_buffer2;
    context.opaque = &mTally;
    context.execute = ExecuteCounting;
    context.get_buffer2 = GetBufferNoting;
}

// Called on the decoding thread before the slices are.
int AVCIntraDecompressor::GetBufferNoting(AVCodecContext* context, AVFrame* frame, int flags)
{
    auto& tally = *static_cast<SliceTally*>(context->opaque);
    const int result = tally.getBuffer(context, frame, flags);
    tally.Restart();
    SliceRows& rows = tally.rows;
    if (result < 0 || !rows.destination) return result;
    const Lmb::Picture& destination = *rows.destination;
    // The frame is as large as the coded picture, and only the part shown is converted.
    if (frame->width != destination.width || frame->height < destination.height) return result;
    Lmb::DecodedPicture picture(*frame, destination.format);
    picture.height = destination.height;
    TakeStandardColours(picture);
    rows.picture = picture;
    return result;
}

int AVCIntraDecompressor::ExecuteCounting(AVCodecContext* context, int (*decode)(AVCodecContext*, void*),
                                          void* slices, int* results, int count, int size)
{
    auto& tally = *static_cast<SliceTally*>(context->opaque);
    tally.decode = decode;
    tally.slices = std::cmp_equal(count, tally.rows.layout.count) && size > 0 ? slices : nullptr;
    tally.sliceBytes = size;
    const int result = tally.execute(context, DecodeCounting, slices, results, count, size);
    // Every slice is done by now. This makes what their threads wrote visible in a way that a thread
    // sanitizer sees too, which can't see into libavcodec's own atomics.
    std::ignore = tally.decoded.load(std::memory_order_acquire);
    return result;
}

int AVCIntraDecompressor::DecodeCounting(AVCodecContext* context, void* slice)
{
    auto& tally = *static_cast<SliceTally*>(context->opaque);
    const int answer = tally.decode(context, slice);
    if (answer < 0)
        tally.failed.fetch_add(1, std::memory_order_relaxed);
    else if (tally.slices)
        ConvertRowsOf(tally.rows,
                      (static_cast<char*>(slice) - static_cast<char*>(tally.slices)) / tally.sliceBytes);
    tally.decoded.fetch_add(1, std::memory_order_release);
    return answer;
}

// The rows of the macroblock rows that lie wholly in the slice, and each row that it shares with the slice
// before or after once both are done with it. Slices are at least a row long, so no more than two share one.
void AVCIntraDecompressor::ConvertRowsOf(SliceRows& rows, size_t slice)
{
    const SliceLayout& layout = rows.layout;
    if (!rows.picture || slice >= layout.count) return;
    const int64_t across = (rows.picture->width + kMacroblockPixels - 1) / kMacroblockPixels;
    const int64_t first = static_cast<int64_t>(slice) * layout.macroblocks;
    const int64_t end = slice + 1 == layout.count ? INT32_MAX : first + layout.macroblocks;
    const auto convert = [&](int64_t top, int64_t bottom) {
        const int64_t most = rows.picture->height;
        return Lmb::ConvertRows(*rows.picture, *rows.destination,
                                static_cast<int>(std::min(top * kMacroblockPixels, most)),
                                static_cast<int>(std::min(bottom * kMacroblockPixels, most)));
    };
    bool isDone = convert((first + across - 1) / across, end / across);
    const auto shareRow = [&](size_t starter, int64_t row) {
        if (rows.sharedRows[starter].fetch_add(1, std::memory_order_acq_rel) == 1)
            isDone = convert(row, row + 1) && isDone;
    };
    if (first % across != 0) shareRow(slice, first / across);
    if (slice + 1 < layout.count && end % across != 0) shareRow(slice + 1, end / across);
    if (isDone) rows.converted.fetch_add(1, std::memory_order_relaxed);
}

void AVCIntraDecompressor::SliceTally::Restart()
{
    decoded = 0;
    failed = 0;
    rows.picture.reset();
    rows.converted = 0;
    for (auto& shared : rows.sharedRows)
        shared = 0;
}

// Only a picture that is decoded into a frame of its own size, in a format that takes rows apart, whose
// slices are each at least a row long and none deblocked across its edges. The slice headers are read last.
void AVCIntraDecompressor::PlanSliceRows(const Units& units, const SliceLayout& layout)
{
    SliceRows& rows = mTally.rows;
    const Lmb::Picture& destination = Destination();
    const int64_t across = (Described().width + kMacroblockPixels - 1) / kMacroblockPixels;
    const bool convertsRows = destination.pixels && Lmb::MayConvertRowsInto(destination.format) &&
                              layout.macroblocks >= across && KeepsSlicesApart(units);
    rows.destination = convertsRows ? &destination : nullptr;
    rows.layout = layout;
}

// The bytes of a frame picture's slices, when the picture has the size described and its slices are all
// there and all alike. Field pictures and every other layout answer nothing.
std::optional<AVCIntraDecompressor::SliceLayout>
AVCIntraDecompressor::MeasureWholeSlices(const Units& units) const
{
    const auto macroblocks = [](int pixels) { return (pixels + kMacroblockPixels - 1) / kMacroblockPixels; };
    const int64_t total = int64_t{macroblocks(Described().width)} * macroblocks(Described().height);

    std::vector<uint32_t> starts;
    size_t sliceBytes = 0;
    for (const std::span<const uint8_t> unit : units) {
        if (!IsSlice(unit)) continue;
        const auto first = FirstMacroblockOf(unit);
        if (!first) return std::nullopt;
        if (starts.empty()) sliceBytes = unit.size();
        starts.push_back(*first);
    }
    if (starts.size() < 2 || starts.front() != 0) return std::nullopt;
    const int64_t step = starts[1];
    for (size_t i = 0; i < starts.size(); ++i)
        if (starts[i] != i * step) return std::nullopt;
    const bool isCovered = step > 0 && step * static_cast<int64_t>(starts.size()) >= total &&
                           step * static_cast<int64_t>(starts.size() - 1) < total;
    return isCovered ? std::optional(SliceLayout{starts.size(), sliceBytes, step}) : std::nullopt;
}

LibavDecompressor::Decoded AVCIntraDecompressor::DecodeOnOneThread(const CompressedSample& sample,
                                                                   HostPixelFormat destination)
{
    if (!mOneThread) mOneThread = std::make_unique<AVCIntraDecompressor>(false);
    if (mOneThread->BeginDecompression(Described(), {}, {}) != CodecErrorType::None) return std::nullopt;
    mOneThread->mTableIndex = mTableIndex;
    return mOneThread->Decode(sample, destination);
}

LibavDecompressor::Decoded AVCIntraDecompressor::DecodeOnSliceThreads(const CompressedSample& whole,
                                                                      const Units& units,
                                                                      const SliceLayout& layout,
                                                                      HostPixelFormat destination)
{
    mTally.Restart();
    PlanSliceRows(units, layout);
    Decoded picture = LibavDecompressor::Decode(whole, destination);
    // A decoder that got no threads of its own hides and reports damage as the one of one thread does.
    const bool isWhole = !mTally.execute || (mTally.decoded == layout.count && mTally.failed == 0);
    SliceRows& rows = mTally.rows;
    const bool isConverted = picture && isWhole && rows.picture && rows.converted == layout.count &&
                             !HasSeenDamage() && picture->planes == rows.picture->planes &&
                             picture->width == rows.picture->width && picture->height == rows.picture->height;
    rows.destination = nullptr;
    rows.picture.reset();
    if (isConverted) MarkConverted();
    if (picture && isWhole) return picture;
    DistrustDecoder();
    return std::nullopt;
}

LibavDecompressor::Decoded AVCIntraDecompressor::Decode(const CompressedSample& sample,
                                                        HostPixelFormat destination)
{
    const CompressedSample whole = MakeSelfContained(sample);
    // Every picture of a stream has slices of the same bytes, so one that was cut short stands out.
    const Units units = mUsesSliceThreads ? UnitsOf(whole.bytes) : Units{};
    const std::optional<SliceLayout> layout = MeasureWholeSlices(units);
    const bool isSliced =
        layout && layout->count <= kMostSliceThreads && (!mWholeSlices || layout == mWholeSlices);
    if (isSliced && std::cmp_not_equal(layout->count, mSliceThreads)) {
        CloseDecoder();
        mSliceThreads = static_cast<int>(layout->count);
    }
    // The converter is this decompressor's, whichever decoder decodes.
    if (!OpenedDecoder()) return std::nullopt;
    // Samples come in any order, and the decoder would drop one that it thinks is late. An IDR picture has it
    // forget the pictures before, and the flush would cost it all its tables, to be made and cleared again.
    if (!IsIDRPicture(whole.bytes)) ForgetPictures();
    Decoded picture = isSliced ? DecodeOnSliceThreads(whole, units, *layout, destination) : std::nullopt;
    if (picture)
        mWholeSlices = layout;
    else
        picture = mUsesSliceThreads ? DecodeOnOneThread(sample, destination)
                                    : LibavDecompressor::Decode(whole, destination);
    if (picture) TakeStandardColours(*picture);
    return picture;
}

CompressedSample AVCIntraDecompressor::MakeSelfContained(const CompressedSample& sample)
{
    const std::vector<size_t> lengths = FindUnitLengths(sample.bytes);
    if (lengths.empty() && BringsParameterSets(sample.bytes)) return {sample.bytes, sample.hasSlack};

    mRewritten.assign(sample.bytes.begin(), sample.bytes.end());
    for (const size_t offset : lengths)
        std::ranges::copy(kLongStartCode, &mRewritten[offset]);
    if (!BringsParameterSets(mRewritten)) {
        const std::vector<uint8_t>& sets = AVCIntraParameterSets(mTableIndex);
        mRewritten.insert(mRewritten.begin(), sets.begin(), sets.end());
    }
    const size_t size = mRewritten.size();
    mRewritten.resize(size + AV_INPUT_BUFFER_PADDING_SIZE);
    return {std::span(mRewritten).first(size), true};
}

} // namespace Brasque

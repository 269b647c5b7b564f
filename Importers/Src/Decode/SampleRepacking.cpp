/*
 * Copies or converts the rows of an uncompressed sample into the picture of a host frame.
 * RepackOutputBuffer takes a sample of exactly the frame's size as one block. For other sizes it
 * asks CanFillFrame whether the mode suits the frame's format and the rows are long enough, and
 * then RepackRows picks the copy or conversion. The row loops don't check lengths again, so they
 * depend on that test. The current source row is handed along by reference, so that a crash report
 * can tell where the work stood.
 */
#include "SampleRepacking.h"

#include "Diagnostics.h"
#include "PixelDescription.h"
#include "SectorRange.h"

#include <Lumbra/Convert.h>

#include <algorithm>
#include <cstring>

namespace Importer {

namespace {

namespace Renderer = PixelDescription::Renderer;

constexpr size_t kRGB24PixelBytes = 3;

// The formats that samples are repacked into, by the groups of pixels that their rows pack.
struct RowPacking {
    HostPixelFormat format;
    size_t groupPixels;
    size_t groupBytes;
};

constexpr size_t kQuadBytes = 4;
constexpr size_t kPairPixels = 2;
// These describe the frame's layout. A format that is missing here can only be filled by a sample
// of exactly the frame's size.
constexpr RowPacking kRowPackings[] = {
    {Pixels::kBGRA8, 1, kQuadBytes},
    {Pixels::kRGB10, 1, sizeof(uint32_t)},
    {Pixels::kBGRX16, 1, kQuadBytes * sizeof(uint16_t)},
    {Pixels::kUYVY8_601, kPairPixels, kQuadBytes},
    {Pixels::kUYVY8_709, kPairPixels, kQuadBytes},
    {Pixels::kYUYV8_601, kPairPixels, kQuadBytes},
    {Pixels::kYUYV8_709, kPairPixels, kQuadBytes},
    {Pixels::kV210_601, zebmediatypes::kV210GroupPixels, zebmediatypes::kV210GroupBytes},
    {Pixels::kV210_709, zebmediatypes::kV210GroupPixels, zebmediatypes::kV210GroupBytes},
};

const RowPacking* RowPackingOf(HostPixelFormat format)
{
    const auto* packing = std::ranges::find(kRowPackings, format, &RowPacking::format);
    return packing != std::end(kRowPackings) ? packing : nullptr;
}

// Some writers pad v210 rows to less than the usual 128 bytes; only the groups that hold pixels are needed.
size_t NeededRowBytes(RepackMode mode, const RowPacking& packing, int width)
{
    // The packing is that of the 'bgra' frame, with 4 bytes a pixel, while the sample has 3: a row
    // of 1920 pixels needs 5760 bytes, not 7680.
    if (mode == RepackMode::RGB24) return width * kRGB24PixelBytes;
    // A group that is begun is needed whole: 5 pixels in pairs round up to 6, which makes 3 groups
    // of 4 bytes, or 12.
    return RoundUp(width, packing.groupPixels) / packing.groupPixels * packing.groupBytes;
}

bool LeadsTo(RepackMode mode, HostPixelFormat format)
{
    switch (mode) {
    case RepackMode::Copy: return RowPackingOf(format) != nullptr;
    case RepackMode::ARGB32:
    case RepackMode::RGB24: return format == Pixels::kBGRA8;
    case RepackMode::R210:
    case RepackMode::SwapWords: return format == Pixels::kRGB10;
    }
    return false;
}

// Frames are made of recycled memory, so padding that the source doesn't cover is cleared.
void CopyRows(const Importer::ConstPicture& source, const Importer::Picture& destination,
              const uint8_t*& srcLine)
{
    // The shorter of the two row lengths keeps the copy inside both pictures.
    const ptrdiff_t count = std::min(source.rowBytes, destination.rowBytes);
    for (int row = 0; row < destination.height; ++row) {
        srcLine = source.Row(row);
        std::memcpy(destination.Row(row), srcLine, count);
        std::memset(destination.Row(row) + count, 0, destination.rowBytes - count);
    }
}

void ConvertBigEndianWords(Importer::ConstPicture source, Importer::Picture destination, auto convert,
                           const uint8_t*& srcLine)
{
    for (int row = 0; row < destination.height; ++row) {
        srcLine = source.Row(row);
        const uint8_t* from = srcLine;
        uint8_t* to = destination.Row(row);
        for (int x = 0; x < destination.width; ++x, from += sizeof(uint32_t), to += sizeof(uint32_t)) {
            // Building the word from single bytes works at any alignment and in either host byte
            // order: 12 34 56 78 becomes 0x12345678. The first byte is widened because an int
            // shifted by 24 could run into its sign bit.
            const uint32_t word = convert(uint32_t{from[0]} << 24 | from[1] << 16 | from[2] << 8 | from[3]);
            std::memcpy(to, &word, sizeof word);
        }
    }
}

constexpr int kTenBitLevels = 1024;

constexpr auto kFullRangeLevels = [] {
    constexpr int kVideoBlack = 64;
    constexpr int kVideoLevels = 876;
    std::array<uint16_t, kTenBitLevels> levels{};
    // Level 64 becomes 0 and 502 becomes 438 * 1024 / 876 = 512. Level 940 would give 1024, one
    // too many for ten bits, so the clamp holds it at 1023; it also holds levels below 64 at 0.
    for (int level = 0; level < kTenBitLevels; ++level)
        levels[level] =
            std::clamp((level - kVideoBlack) * kTenBitLevels / kVideoLevels, 0, kTenBitLevels - 1);
    return levels;
}();

// 'r210' has its two spare bits at the top of the word, 'RGB1' at the bottom.
constexpr auto kExpandR210 = [](uint32_t word) {
    const auto component = [word](int shift) {
        return uint32_t{kFullRangeLevels[(word >> shift) % kTenBitLevels]} << shift;
    };
    // The shift by 2 moves the spare bits from the top to the bottom: a top component of 940 is
    // expanded to 1023 and ends up in bits 22 to 31.
    return (component(20) | component(10) | component(0)) << 2;
};

// The line is the one being worked on, for a crash report; a conversion of whole pictures works on all at
// once.
bool RepackRows(Importer::ConstPicture source, RepackMode mode, const Importer::Picture& destination,
                const uint8_t*& srcLine)
{
    srcLine = source.pixels;
    switch (mode) {
    case RepackMode::Copy: CopyRows(source, destination, srcLine); break;
    // The file's first row is the top of the picture, which is the destination's last row.
    case RepackMode::ARGB32:
        // The negative row length makes the writing go from the last row back to the first: with
        // 1080 rows, source row 0 lands in row 1079.
        return Lmb_Convert(source.pixels, source.rowBytes, Renderer::kARGB8, destination.Flipped().pixels,
                           -destination.rowBytes, Renderer::kBGRA8, destination.width, destination.height,
                           Renderer::kConvertMode);
    case RepackMode::RGB24:
        return Lmb_ConvertRGB_444_8uToBGRA_4444_8u(source.pixels, source.rowBytes,
                                                   destination.Flipped().pixels, -destination.rowBytes,
                                                   destination.width, destination.height);
    case RepackMode::R210: ConvertBigEndianWords(source, destination, kExpandR210, srcLine); break;
    case RepackMode::SwapWords: ConvertBigEndianWords(source, destination, std::identity{}, srcLine); break;
    }
    return true;
}

std::string DescribeForCrash(const Importer::ConstPicture& source, const uint8_t* srcLine)
{
    // For the modes that go row by row, (srcLine - inSrcPixels) / inSrcRowBytes gives the row:
    // 7680 bytes on, with rows of 3840, is row 2.
    return Concatenate("inHeight=", source.height, " srcLine=", static_cast<const void*>(srcLine),
                       " (size_t)srcLine=", reinterpret_cast<size_t>(srcLine),
                       " inSrcRowBytes=", source.rowBytes,
                       " inSrcPixels=", static_cast<const void*>(source.pixels),
                       " (size_t)inSrcPixels=", reinterpret_cast<size_t>(source.pixels));
}

} // namespace

bool IsStoredAsFrame(size_t sampleSize, RepackMode mode, const Frame& frame)
{
    // An empty sample doesn't count, even if the frame has no bytes either.
    return mode == RepackMode::Copy && sampleSize != 0 && sampleSize == frame.Bytes().size();
}

bool CanFillFrame(size_t sampleSize, RepackMode mode, const Frame& frame)
{
    if (IsStoredAsFrame(sampleSize, mode, frame)) return true;
    const auto [width, height, code] = frame.Format();
    const RowPacking* packing = RowPackingOf(code);
    // The order matters: the height is known to be positive before the division, and the packing
    // to exist before it is used. For 1920 x 1080 UYVY a row needs 3840 bytes, so 4147200 bytes
    // are enough, and one byte less gives 3839 and fails.
    return width > 0 && height > 0 && packing && LeadsTo(mode, code) &&
           sampleSize / height >= NeededRowBytes(mode, *packing, width);
}

bool RepackOutputBuffer(std::span<const uint8_t> sample, RepackMode mode, const Frame& frame)
{
    if (IsStoredAsFrame(sample.size(), mode, frame))
        return Lmb_CopyMemory(sample, frame.Bytes()) == sample.size();
    if (!CanFillFrame(sample.size(), mode, frame)) return false;

    const Importer::Picture destination = frame.Picture();
    // The sample doesn't state its row length, so it is worked out from the size. CanFillFrame has
    // ruled out a height of zero by now.
    const Importer::ConstPicture source{sample.data(), std::ssize(sample) / destination.height,
                                        destination.width, destination.height, destination.format};
    const uint8_t* srcLine = nullptr;
    // The row pointer is captured by reference, so the description shows its value at the time of
    // the crash and not the null that it starts with.
    const Importer::CrashContext context(
        {"AsyncFileFrameReader", __LINE__, "Importer::AsyncFileFrameReader::RepackOutputBuffer"},
        [&source, &srcLine] { return DescribeForCrash(source, srcLine); });
    return RepackRows(source, mode, destination, srcLine);
}

} // namespace Importer

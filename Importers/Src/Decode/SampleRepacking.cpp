#include "SampleRepacking.h"

#include "Diagnostics.h"
#include "SectorRange.h"

#include <Lumbra/Convert.h>
#include <Ostrel/PixelFormats.h>

#include <algorithm>
#include <cstring>

namespace Importer {

namespace {

using zebmediatypes::PixelFormat;

constexpr size_t kRGB24PixelBytes = 3;

// Some writers pad v210 rows to less than the usual 128 bytes; only the groups that hold pixels are needed.
size_t NeededRowBytes(RepackMode mode, const PixelFormat& format, int width)
{
    constexpr size_t kV210GroupPixels = 6;
    constexpr size_t kV210GroupBytes = 16;
    if (mode == RepackMode::RGB24) return width * kRGB24PixelBytes;
    if (format.layout != zebmediatypes::PixelLayout::V210) return format.RowBytes(width);
    return RoundUp(width, kV210GroupPixels) / kV210GroupPixels * kV210GroupBytes;
}

bool LeadsTo(RepackMode mode, const PixelFormat& format)
{
    switch (mode) {
    case RepackMode::Copy: return format.IsPacked();
    case RepackMode::ARGB32:
    case RepackMode::RGB24: return format.code == Pixels::kBGRA8;
    case RepackMode::R210:
    case RepackMode::SwapWords: return format.code == Pixels::kRGB10;
    }
    return false;
}

// Frames are made of recycled memory, so padding that the source doesn't cover is cleared.
void CopyRows(const Lmb::ConstPicture& source, const Lmb::Picture& destination, const uint8_t*& srcLine)
{
    const ptrdiff_t count = std::min(source.rowBytes, destination.rowBytes);
    for (int row = 0; row < destination.height; ++row) {
        srcLine = source.Row(row);
        std::memcpy(destination.Row(row), srcLine, count);
        std::memset(destination.Row(row) + count, 0, destination.rowBytes - count);
    }
}

void ConvertBigEndianWords(Lmb::ConstPicture source, Lmb::Picture destination, auto convert,
                           const uint8_t*& srcLine)
{
    for (int row = 0; row < destination.height; ++row) {
        srcLine = source.Row(row);
        const uint8_t* from = srcLine;
        uint8_t* to = destination.Row(row);
        for (int x = 0; x < destination.width; ++x, from += sizeof(uint32_t), to += sizeof(uint32_t)) {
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
    return (component(20) | component(10) | component(0)) << 2;
};

// The line is the one being worked on, for a crash report; a conversion of whole pictures works on all at
// once.
bool RepackRows(Lmb::ConstPicture source, RepackMode mode, const Lmb::Picture& destination,
                const uint8_t*& srcLine)
{
    srcLine = source.pixels;
    switch (mode) {
    case RepackMode::Copy: CopyRows(source, destination, srcLine); break;
    case RepackMode::ARGB32:
        source.format = Pixels::kARGB8;
        return Lmb_Convert(source, destination.Flipped());
    case RepackMode::RGB24:
        return Lmb_ConvertRGB_444_8uToBGRA_4444_8u(source.pixels, source.rowBytes, destination.Flipped());
    case RepackMode::R210: ConvertBigEndianWords(source, destination, kExpandR210, srcLine); break;
    case RepackMode::SwapWords: ConvertBigEndianWords(source, destination, std::identity{}, srcLine); break;
    }
    return true;
}

std::string DescribeForCrash(const Lmb::ConstPicture& source, const uint8_t* srcLine)
{
    return Concatenate("inHeight=", source.height, " srcLine=", static_cast<const void*>(srcLine),
                       " (size_t)srcLine=", reinterpret_cast<size_t>(srcLine),
                       " inSrcRowBytes=", source.rowBytes,
                       " inSrcPixels=", static_cast<const void*>(source.pixels),
                       " (size_t)inSrcPixels=", reinterpret_cast<size_t>(source.pixels));
}

} // namespace

bool IsStoredAsFrame(size_t sampleSize, RepackMode mode, const Frame& frame)
{
    return mode == RepackMode::Copy && sampleSize != 0 && sampleSize == frame.Bytes().size();
}

bool CanFillFrame(size_t sampleSize, RepackMode mode, const Frame& frame)
{
    if (IsStoredAsFrame(sampleSize, mode, frame)) return true;
    const auto [width, height, code] = frame.Format();
    const PixelFormat format = Ost::SDKToKlsPixelFormat(code);
    return width > 0 && height > 0 && LeadsTo(mode, format) &&
           sampleSize / height >= NeededRowBytes(mode, format, width);
}

bool RepackOutputBuffer(std::span<const uint8_t> sample, RepackMode mode, const Frame& frame)
{
    if (IsStoredAsFrame(sample.size(), mode, frame))
        return Lmb_CopyMemory(sample, frame.Bytes()) == sample.size();
    if (!CanFillFrame(sample.size(), mode, frame)) return false;

    const Lmb::Picture destination = frame.Picture();
    const Lmb::ConstPicture source{sample.data(), std::ssize(sample) / destination.height, destination.width,
                                   destination.height, destination.format};
    const uint8_t* srcLine = nullptr;
    const zebcore::debug::CrashContext context(
        {"AsyncFileFrameReader", __LINE__, "Importer::AsyncFileFrameReader::RepackOutputBuffer"},
        [&source, &srcLine] { return DescribeForCrash(source, srcLine); });
    return RepackRows(source, mode, destination, srcLine);
}

} // namespace Importer

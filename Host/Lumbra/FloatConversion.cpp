// The conversion between any two formats: each row is read into floats at full resolution, passes through
// one affine map from the source's sample values to the destination's, and is written out.
#include "ColorMath.h"
#include "ComponentPicture.h"
#include "RowKernels.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

namespace Lmb {
namespace {

using FloatRow = std::vector<float>;
using FloatRows = std::array<FloatRow, kComponentCount>;

// Rows run on a little, so that loops may work in whole groups of pixels.
constexpr int kSpareSamples = 8;

// The length carries the picture's width, which SampleMap::Apply gets back by taking the spare
// samples off. They also hold the pixel that RowWriter::Write repeats past the end.
FloatRow MakeFloatRow(int width)
{
    return FloatRow(width + kSpareSamples);
}

// Full scale for the levels and for alpha, the limit when storing, and the mask when loading: 255
// for 8 bits, 1023 for 10.
float HighestCode(const ComponentPicture& picture)
{
    return picture.type == SampleType::Float ? 1 : static_cast<float>((1 << picture.coding.bits) - 1);
}

// sample = offset + scale * (a value from 0 to 1, or for chroma from -0.5 to 0.5)
struct Levels {
    float offset;
    float scale;
};

// At 10 bits the unit is 4, so video range gives luma {64, 876} and chroma {512, 896}, and full
// range gives {0, 1023} and {512, 1023}. RGB components take the luma levels. Fewer than 8 bits
// would make the shift negative.
Levels LevelsOf(const ComponentPicture& picture, int index)
{
    constexpr float kBlack = 16, kLumaRange = 219, kNeutral = 128, kChromaRange = 224; // at 8 bits
    if (picture.type == SampleType::Float) return {0, 1};
    const auto unit = static_cast<float>(1 << (picture.coding.bits - 8));
    const bool isChroma = picture.coding.matrix != YUVMatrix::RGB && index != kLuma;
    if (picture.coding.range == ColorRange::Full)
        return {isChroma ? kNeutral * unit : 0, HighestCode(picture)};
    return isChroma ? Levels{kNeutral * unit, kChromaRange * unit} : Levels{kBlack * unit, kLumaRange * unit};
}

class SampleMap {
public:
    // Folds undoing the source's levels, changing the matrix and applying the destination's levels
    // into gains and offsets. From 8-bit video luma to full range under one matrix, the gain is
    // 255 / 219 = 1.164 and the offset -1.164 * 16 = -18.6, so 16 becomes 0 and 235 becomes 255.
    SampleMap(const ComponentPicture& source, const ComponentPicture& destination)
        : mAlphaGain(HighestCode(destination) / HighestCode(source)),
          mOpaque(HighestCode(destination)),
          mKeepsAlpha(source.hasAlpha && destination.hasAlpha)
    {
        const YUVMatrix from = source.coding.matrix, to = destination.coding.matrix;
        mGains = from == to ? ScaleMatrix(1) : MatrixFromRGB(to) * MatrixToRGB(from);
        for (int row = 0; row < kAlpha; ++row) {
            const Levels out = LevelsOf(destination, row);
            mOffsets[row] = out.offset;
            for (int column = 0; column < kAlpha; ++column) {
                const Levels in = LevelsOf(source, column);
                mGains[row][column] *= out.scale / in.scale;
                // Needs the gain as the line above has rescaled it, since the source's offset is
                // in the source's codes.
                mOffsets[row] -= mGains[row][column] * in.offset;
            }
        }
    }

    // Alpha has no video range, so it scales from one highest code to the other: 255 becomes 1023
    // at 10 bits. When either picture lacks alpha, the row is filled with the destination's opaque
    // code.
    void Apply(FloatRows& rows) const
    {
        const size_t width = rows[0].size() - kSpareSamples;
        ApplyToColors(rows[0].data(), rows[1].data(), rows[2].data(), width);
        const float gain = mAlphaGain;
        if (mKeepsAlpha)
            std::for_each_n(rows[kAlpha].begin(), width, [gain](float& alpha) { alpha *= gain; });
        else
            std::ranges::fill(rows[kAlpha], mOpaque);
    }

private:
    void ApplyToColors(float* __restrict first, float* __restrict second, float* __restrict third,
                       size_t count) const
    {
        for (size_t x = 0; x < count; ++x) {
            // The inputs are copied into the closure, because first[x] is overwritten before the
            // other two results are worked out.
            const auto map = [&, a = first[x], b = second[x], c = third[x]](int row) {
                return mGains[row][0] * a + mGains[row][1] * b + mGains[row][2] * c + mOffsets[row];
            };
            first[x] = map(0);
            second[x] = map(1);
            third[x] = map(2);
        }
    }

    Matrix3x3 mGains;
    Vector3 mOffsets;
    float mAlphaGain;
    float mOpaque;
    bool mKeepsAlpha;
};

// Calls visit(sample, step) with a sample of the type. Steps that are constants let the compiler vectorise.
template <class Visitor>
void WithSampleType(SampleType type, int step, Visitor visit)
{
    // The division drops a remainder, so a step must be a whole number of samples. Four
    // interleaved bytes, with a step of 4, take the default.
    const auto withStep = [&]<class Sample>(Sample sample) {
        switch (step / sizeof(Sample)) {
        case 1: return visit(sample, std::integral_constant<int, sizeof(Sample)>{});
        case 2: return visit(sample, std::integral_constant<int, 2 * sizeof(Sample)>{});
        default: return visit(sample, step);
        }
    };
    switch (type) {
    case SampleType::Byte: return withStep(uint8_t{});
    case SampleType::Short: return withStep(uint16_t{});
    case SampleType::Word: return withStep(uint32_t{});
    case SampleType::Float: return withStep(float{});
    }
}

// Reads as many samples as the span holds, through memcpy because rows may be unaligned. The shift
// comes before the mask: ten bits at shift 20 are word >> 20 & 1023.
void LoadSamples(const ComponentPicture& picture, const Component& component, int y, std::span<float> values)
{
    const uint8_t* row = component.Row(y);
    const int shift = component.shift;
    const auto mask = static_cast<uint32_t>(HighestCode(picture));
    WithSampleType(picture.type, component.step, [=]<class Sample>(Sample sample, auto step) {
        for (size_t x = 0; x < values.size(); ++x) {
            std::memcpy(&sample, row + x * step, sizeof sample);
            if constexpr (std::is_floating_point_v<Sample>)
                values[x] = sample;
            else
                values[x] = static_cast<float>(static_cast<int32_t>(sample >> shift & mask));
        }
    });
}

// What isn't a number becomes 0.
uint32_t Quantise(float value, float highest)
{
    constexpr float kRounding = 0.5F;
    // Negative values become 0 too. The added half makes the cast round to nearest: 234.5 gives
    // 235, while 254.7 is raised to 255.2 and held at 255. The limit comes before the cast, which
    // is undefined for a float beyond the integer's range.
    const float raised = value > 0 ? value + kRounding : 0;
    return static_cast<uint32_t>(static_cast<int32_t>(raised < highest ? raised : highest));
}

// In a word that components share, all but the first keep the bits that are there already.
void StoreSamples(const ComponentPicture& picture, const Component& component, int y,
                  std::span<const float> values)
{
    uint8_t* row = component.Row(y);
    const int shift = component.shift;
    const float highest = HighestCode(picture);
    // The first component is known by its address, so callers must pass a reference into
    // picture.components, not a copy. It clears the whole word and must be stored before the
    // others, which add their bits by OR.
    const uint32_t kept = &component == picture.components.data() ? 0 : UINT32_MAX;
    WithSampleType(picture.type, component.step, [=]<class Sample>(Sample sample, auto step) {
        for (size_t x = 0; x < values.size(); ++x) {
            if constexpr (std::is_floating_point_v<Sample>) {
                sample = values[x];
            } else if constexpr (std::is_same_v<Sample, uint32_t>) {
                std::memcpy(&sample, row + x * step, sizeof sample);
                sample = (sample & kept) | Quantise(values[x], highest) << shift;
            } else {
                sample = static_cast<Sample>(Quantise(values[x], highest) << shift);
            }
            std::memcpy(row + x * step, &sample, sizeof sample);
        }
    });
}

// Chroma stands at the first of its pixels; the others lie on a line to the next sample.
template <int kPixels>
void WidenChroma(const float* __restrict samples, int count, float* __restrict pixels)
{
    // Reads samples[count], which the caller must have filled. Samples of 100 and 110 give 100,
    // 105, 110 with two pixels to a sample, and 100, 102.5, 105, 107.5, 110 with four.
    for (int x = 0; x < count; ++x) {
        pixels[kPixels * x] = samples[x];
        for (int between = 1; between < kPixels; ++between)
            pixels[kPixels * x + between] = samples[x] + (samples[x + 1] - samples[x]) * between / kPixels;
    }
}

// Which 4:2:0 chroma row a picture row belongs to, and whether it is the lower of the two that do.
struct ChromaPlace {
    // Picture rows pair up as 0 and 1, 2 and 3, or with fields as 0 and 2, 1 and 3. Row 5 is thus
    // the lower row of chroma row 2, with neighbour 3, or with fields the upper row of chroma row
    // 3, with neighbour 1.
    ChromaPlace(int y, bool fields)
        : row(fields ? y / 4 * 2 + y % 2 : y / 2),
          isLower((fields ? y / 2 : y) % 2 == 1),
          neighbour(row + (isLower ? 1 : -1) * (fields ? 2 : 1))
    {}

    int row;
    bool isLower;
    int neighbour; // the next nearest row of the same field; it may lie outside the picture
};

// A picture whose every row is the same three planar rows, through which V210's rows pass.
class V210Staging {
public:
    // The row distance of 0 leads from any y to the same memory. A copy of this object would still
    // point into the first one's vectors. The spare samples take the rest of the last group: 1280
    // pixels unpack as 214 groups, or 1284 pixels.
    explicit V210Staging(const ComponentPicture& picture) : mPicture(picture)
    {
        if (picture.layout != PixelLayout::V210) return;
        for (int index = 0; index < kAlpha; ++index) {
            mRows[index].resize(picture.width + kSpareSamples);
            mPicture.components[index] = {reinterpret_cast<uint8_t*>(mRows[index].data()), 0,
                                          sizeof(uint16_t)};
        }
    }

    // For any other layout, the picture itself.
    const ComponentPicture& Picture() const { return mPicture; }

    template <class Sample>
    PlanarRow<Sample> Row()
    {
        return {mRows[kLuma].data(), mRows[kBlueChroma].data(), mRows[kRedChroma].data()};
    }

private:
    ComponentPicture mPicture;
    std::array<std::vector<uint16_t>, kAlpha> mRows;
};

class RowReader {
public:
    // When rows aren't blended, the destination's fields choose the chroma row, so that reader and
    // writer pair the same picture rows. Both rows of a pair then read one chroma row, and their
    // average in StoreChroma is that row again.
    RowReader(const ComponentPicture& source, const ComponentPicture& destination)
        : mStored(source.components[kLuma]),
          mStaging(source),
          mSource(mStaging.Picture()),
          mReadsAlpha(source.hasAlpha && destination.hasAlpha),
          mBlendsRows(destination.chromaShiftY == 0),
          mFields(mBlendsRows ? source.fieldChroma : destination.fieldChroma),
          mChroma(MakeFloatRow(source.width)),
          mNeighbour(mChroma)
    {}

    void Read(int y, FloatRows& rows)
    {
        if (mSource.layout == PixelLayout::V210)
            UnpackV210(mStored.Row(y), mStaging.Row<uint16_t>(), mSource.width);
        Load(kLuma, y, rows[kLuma], mSource.width);
        if (mReadsAlpha) Load(kAlpha, y, rows[kAlpha], mSource.width);
        for (const int index : {kBlueChroma, kRedChroma}) {
            LoadChroma(index, y, mSource.chromaShiftX == 0 ? rows[index] : mChroma);
            if (mSource.chromaShiftX != 0) Widen(rows[index]);
        }
    }

private:
    void Load(int index, int y, FloatRow& values, int count) const
    {
        LoadSamples(mSource, mSource.components[index], y, std::span(values).first(count));
    }

    // Between two 4:2:0 pictures the rows aren't blended, so that they arrive as they were.
    void LoadChroma(int index, int y, FloatRow& values)
    {
        const int count = mSource.ChromaWidth(), last = mSource.ChromaHeight() - 1;
        if (mSource.chromaShiftY == 0) return Load(index, y, values, count);
        const ChromaPlace place(y, mFields);
        // With fields, the pairing can pass the last chroma row: with 6 picture rows and 3 chroma
        // rows, row 5 asks for chroma row 3 and gets row 2.
        Load(index, std::min(place.row, last), values, count);
        if (!mBlendsRows || place.neighbour < 0 || place.neighbour > last) return;

        // In a progressive picture, a chroma row lies midway between its two picture rows, each a
        // quarter of the way to a neighbour. Two chroma rows of 100 and 120 give 100, 105, 115,
        // 120 down the picture.
        constexpr float kNeighbourWeight = 0.25F;
        Load(index, place.neighbour, mNeighbour, count);
        for (int x = 0; x < count; ++x)
            values[x] += (mNeighbour[x] - values[x]) * kNeighbourWeight;
    }

    void Widen(FloatRow& pixels)
    {
        const int count = mSource.ChromaWidth();
        // The last sample is repeated, so that the pixels after it hold its value instead of
        // sliding towards a stale one.
        mChroma[count] = mChroma[count - 1];
        (mSource.chromaShiftX == 1 ? WidenChroma<2> : WidenChroma<4>)(mChroma.data(), count, pixels.data());
    }

    Component mStored;
    V210Staging mStaging;
    const ComponentPicture& mSource;
    bool mReadsAlpha;
    bool mBlendsRows;
    bool mFields;
    FloatRow mChroma;
    FloatRow mNeighbour;
};

class RowWriter {
public:
    RowWriter(const ComponentPicture& source, const ComponentPicture& destination)
        : mStored(destination.components[kLuma]),
          mStaging(destination),
          mTarget(mStaging.Picture()),
          mFiltersChroma(source.chromaShiftX == 0),
          mChroma(MakeFloatRow(destination.width))
    {}

    void Write(int y, FloatRows& rows)
    {
        // The repeated pixel serves odd widths: with 5 pixels, Narrow reads pixel 5 for its third
        // sample, and formats of whole pairs store a sixth luma.
        const int width = mTarget.width;
        for (FloatRow& row : rows)
            row[width] = row[width - 1];
        const bool hasWholePairs =
            mTarget.layout == PixelLayout::Pairs || mTarget.layout == PixelLayout::SemiPlanar;
        Store(kLuma, y, rows[kLuma], hasWholePairs ? width + width % 2 : width);
        for (const int index : {kBlueChroma, kRedChroma})
            StoreChroma(index, y, mTarget.chromaShiftX == 0 ? rows[index] : Narrow(rows[index]));
        // Goes by the place and not by hasAlpha, so a fourth component without alpha gets the
        // opaque code.
        if (mTarget.components[kAlpha].top) Store(kAlpha, y, rows[kAlpha], width);

        if (mTarget.layout != PixelLayout::V210) return;
        BestRowKernels().packV210(mStaging.Row<const uint16_t>(), mStored.Row(y), width);
        ClearV210Padding(mStored.Row(y), width, mStored.rowBytes);
    }

private:
    void Store(int index, int y, const FloatRow& values, int count) const
    {
        StoreSamples(mTarget, mTarget.components[index], y, std::span(values).first(count));
    }

    // Chroma that was widened on the way in is still there, untouched, at the even pixels.
    FloatRow& Narrow(const FloatRow& pixels)
    {
        // The weights 1, 2, 1 centre the filter on the even pixel; a row starting 100, 120 gives
        // (100 + 200 + 120) / 4 = 105. The result lasts until the next call, so U must be stored
        // before V is narrowed.
        const int count = mTarget.ChromaWidth();
        for (int x = 0; x < count; ++x)
            mChroma[x] = pixels[2 * x];
        for (int x = 0; mFiltersChroma && x < count; ++x)
            mChroma[x] = (pixels[std::max(2 * x - 1, 0)] + 2 * pixels[2 * x] + pixels[2 * x + 1]) / 4;
        return mChroma;
    }

    // The upper row of a 4:2:0 pair is stored too, as it may be the picture's last.
    void StoreChroma(int index, int y, FloatRow& values)
    {
        // Rows must come from the top down: an upper row is remembered and stored, then
        // overwritten by its average with the lower one. With fields, rows 0 and 1 both wait for
        // their lower rows, 2 and 3, hence a memory for each field.
        const int count = mTarget.ChromaWidth();
        if (mTarget.chromaShiftY == 0) return Store(index, y, values, count);
        const ChromaPlace place(y, mTarget.fieldChroma);
        FloatRow& upper = mUpperRows[index - kBlueChroma][place.row % 2];
        if (place.isLower)
            std::ranges::transform(values, upper, values.begin(),
                                   [](float a, float b) { return (a + b) / 2; });
        else
            upper = values;
        if (place.row < mTarget.ChromaHeight()) Store(index, place.row, values, count);
    }

    Component mStored;
    V210Staging mStaging;
    const ComponentPicture& mTarget;
    bool mFiltersChroma;
    FloatRow mChroma;
    std::array<std::array<FloatRow, 2>, 2> mUpperRows; // of U and V, for each field
};

void ApplyCurve(FloatRows& rows, float (*curve)(float))
{
    for (FloatRow& row : std::span(rows).first(kAlpha))
        std::ranges::transform(row, row.begin(), curve);
}

} // namespace

// Both pictures must have the same size and a width of at least 1: the rows are allotted by the
// source's width, and the writer repeats the pixel before the end.
void ConvertThroughFloats(const ComponentPicture& source, const ComponentPicture& destination)
{
    RowReader reader(source, destination);
    RowWriter writer(source, destination);
    const SampleMap map(source, destination);
    FloatRows rows;
    rows.fill(MakeFloatRow(source.width));
    for (int y = 0; y < source.height; ++y) {
        reader.Read(y, rows);
        // Linear formats are RGB from 0 to 1, so their samples need no map before the curve or after it.
        if (source.coding.linearLight) ApplyCurve(rows, LightToSignal);
        map.Apply(rows);
        if (destination.coding.linearLight) ApplyCurve(rows, SignalToLight);
        writer.Write(y, rows);
    }
}

} // namespace Lmb

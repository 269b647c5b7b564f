/*
 * Compares the vector kernels for byte swapping, copying, duplicating and pattern filling with
 * plain reference code. The scalar swaps and duplication are first checked against literal values,
 * and then serve as the reference for the fast ones. Kernels that need an instruction set beyond
 * the baseline run only where the processor has it.
 */
#include "CQelCpuFeatures.h"
#include "QelByteSwap.h"
#include "QelCopyKernels.h"

#include <gmock/gmock.h>

#include <numeric>

namespace {

using enum QelCpuFeature;

// Whole areas are compared, so a write beyond either end of the work shows.
struct alignas(64) Area : std::array<uint8_t, 1024> {
    // The margin leaves room to see a write before the start. It equals the alignment of the area,
    // so the offset alone decides how an address is aligned.
    static constexpr size_t kMargin = 64;

    explicit Area(uint8_t seed)
    {
        for (size_t i = 0; i < size(); ++i)
            data()[i] = uint8_t(seed + i % 251);
    }

    uint8_t* At(size_t offset) { return data() + kMargin + offset; }
    uint32_t* WordAt(size_t index) { return reinterpret_cast<uint32_t*>(At(0)) + index; }
};

bool Has(QelCpuFeature feature)
{
    return CQelCpuFeatures::GetInstance().IsDetected(feature);
}

TEST(Kernels, TheScalarTwinsDoWhatTheySay)
{
    std::array<uint8_t, 8> bytes{0, 1, 2, 3, 4, 5, 6, 7};
    // The count is in 32-bit words even for the 16-bit swap: a count of 1 turns 0 1 2 3 into 1 0 3
    // 2.
    ByteSwap16Scalar(bytes.data(), bytes.data(), 1, kQelByteSwap16Mask);
    ByteSwap32Scalar(&bytes[4], &bytes[4], 1, kQelByteSwap32Mask);
    EXPECT_THAT(bytes, testing::ElementsAre(1, 0, 3, 2, 7, 6, 5, 4));

    const uint32_t elements[]{1, 2, 3};
    uint32_t doubled[6]{};
    // The size is that of the source in bytes, here 12, and twice as much is written.
    Duplicate32Scalar(doubled, elements, sizeof elements);
    EXPECT_THAT(doubled, testing::ElementsAre(1, 1, 2, 2, 3, 3));
}

TEST(Kernels, EveryByteSwapEqualsItsScalarTwin)
{
    // The offset suits the kernel: multiples of 16 or 32 for the aligned ones, odd offsets for the
    // others. A shuffle kernel stands in both columns because the mask alone decides which swap it
    // does.
    const struct {
        QelByteSwapKernel* swap16;
        QelByteSwapKernel* swap32;
        QelCpuFeature needs;
        size_t offset;
    } rows[]{
        {ByteSwapShuffleAVX2Aligned, ByteSwapShuffleAVX2Aligned, AVX2, 32},
        {ByteSwapShuffleAVX2Unaligned, ByteSwapShuffleAVX2Unaligned, AVX2, 1},
        {ByteSwapShuffleSSSE3Aligned, ByteSwapShuffleSSSE3Aligned, SSSE3, 16},
        {ByteSwapShuffleSSSE3Unaligned, ByteSwapShuffleSSSE3Unaligned, SSSE3, 3},
        {ByteSwap16SSE2Aligned, ByteSwap32SSE2, SSE2, 16},
        {ByteSwap16SSE2Unaligned, ByteSwap32Scalar, SSE2, 5},
        {CpuDispatchByteSwap16Aligned, CpuDispatchByteSwap32Aligned, SSE2, 32},
        {CpuDispatchByteSwap16Unaligned, CpuDispatchByteSwap32Unaligned, SSE2, 7},
    };
    const auto compare = [](auto kernel, auto twin, const QelShuffleMask& mask, size_t offset) {
        for (const uint32_t words : {16, 80}) {
            Area source(1), actual(2), expected(2), inPlace(1);
            twin(expected.At(offset), source.At(offset), words, mask);
            kernel(actual.At(offset), source.At(offset), words, mask);
            EXPECT_EQ(actual, expected);
            // The source is overwritten only now, after both calls above have read it. It then
            // holds the expected result for inPlace, which began with the same bytes.
            twin(source.At(offset), source.At(offset), words, mask);
            kernel(inPlace.At(offset), inPlace.At(offset), words, mask);
            EXPECT_EQ(inPlace, source);
        }
    };
    for (const auto& row : rows) {
        // Running a kernel on a processor without its instructions would end the program, not just
        // fail the test.
        if (!Has(row.needs)) continue;
        SCOPED_TRACE(&row - rows);
        compare(row.swap16, ByteSwap16Scalar, kQelByteSwap16Mask, row.offset);
        compare(row.swap32, ByteSwap32Scalar, kQelByteSwap32Mask, row.offset);
    }
}

TEST(Kernels, SwappingInPlaceTakesAnyAddressAndLength)
{
    for (const size_t offset : {0, 1, 16})
        for (const uint32_t words : {0, 3, 16, 37}) {
            Area actual(1), expected(1);
            // This count is in 16-bit units, so it is twice the number of words that the scalar
            // twin takes.
            ByteSwap16InPlace(actual.At(offset), 2 * words);
            ByteSwap32InPlace(actual.At(offset), words);
            ByteSwap16Scalar(expected.At(offset), expected.At(offset), words, kQelByteSwap16Mask);
            ByteSwap32Scalar(expected.At(offset), expected.At(offset), words, kQelByteSwap32Mask);
            EXPECT_EQ(actual, expected) << offset << " " << words;
        }
}

// The source ends where its allocation does, so that AddressSanitizer sees a read beyond it.
TEST(Kernels, CopiesTakeAnyAlignmentAndLength)
{
    const Area blank(2);
    // Without AVX the SSE copy simply runs twice, which keeps the list the same length.
    for (const auto copy : {CopyMemorySSE, Has(AVX) ? CopyMemoryAVX : CopyMemorySSE})
        for (const size_t count : {0, 1, 63, 64, 65, 96, 128, 415})
            for (size_t from = 0; from < 32; ++from) {
                // Nothing follows the last byte to be copied, so a read in whole vectors past the
                // end leaves the allocation.
                std::vector<uint8_t> source(from + count);
                std::iota(source.begin(), source.end(), 100);
                for (size_t to = 0; to < 32; ++to) {
                    Area actual = blank, expected = blank;
                    copy(actual.At(to), source.data() + from, count);
                    std::copy_n(source.data() + from, count, expected.At(to));
                    ASSERT_EQ(actual, expected) << count << " from " << from << " to " << to;
                }
            }
}

TEST(Kernels, EveryDuplicationEqualsItsScalarTwin)
{
    for (const auto& [kernel, needs] :
         {std::pair{&Duplicate32SSE2, SSE2}, {Duplicate32AVX, AVX}, {Duplicate32AVX2, AVX2}})
        for (const size_t count : {0, 3, 16, 17, 63}) {
            if (!Has(needs)) continue;
            std::vector<uint32_t> source(1 + count);
            std::iota(source.begin(), source.end(), 100);
            Area actual(2), expected(2);
            // Source and target start one word in, so a kernel cannot count on vector alignment.
            // The size is in bytes, and 63 elements give 504 bytes of output.
            kernel(actual.WordAt(1), source.data() + 1, 4 * count);
            Duplicate32Scalar(expected.WordAt(1), source.data() + 1, 4 * count);
            EXPECT_EQ(actual, expected) << int(needs) << " " << count;
        }
}

TEST(Kernels, AFillWritesThePatternTwiceForEachRepeat)
{
    QelPattern48 pattern;
    std::iota(pattern.begin(), pattern.end(), 100);
    for (const size_t offset : {0, 1}) {
        Area actual(2), expected(2);
        FillPattern48(actual.At(offset), pattern, 3);
        // Three repeats write six copies of 48 bytes, 288 in all, and the bytes around them must
        // stay as they were.
        for (size_t copy = 0; copy < 6; ++copy)
            std::ranges::copy(pattern, expected.At(offset + 48 * copy));
        EXPECT_EQ(actual, expected);
    }
}

} // namespace

/*
 * Checks the handling of H.264 streams with start codes: turning them into length-prefixed units,
 * building a decoder configuration record from them and classifying access units. The streams are
 * put together here, by AnnexBStream from given units and by AccessUnit, which writes its own
 * sequence parameter set with BitWriter.
 */
#include "AnnexB.h"
#include "BitWriter.h"
#include "H264AccessUnit.h"

#include <gmock/gmock.h>

namespace {

using namespace BitstreamUtils;
using namespace Testing;
using testing::ElementsAre;
using testing::ElementsAreArray;
using zebcore::allocator::RecycledMemory;

Bytes AnnexBStream(const std::vector<Bytes>& units)
{
    Bytes stream;
    for (const Bytes& unit : units) {
        stream.insert(stream.end(), {0, 0, 0, 1});
        stream.insert(stream.end(), unit.begin(), unit.end());
    }
    return stream;
}

TEST(AnnexB, ConvertsToLengthPrefixesInPlaceOnlyWhenNothingMoves)
{
    // A length prefix has four bytes, so a four-byte start code can be overwritten where it is.
    // The third stream has the size of the result, but its first start code is short and preceded
    // by a stray byte, so it has to be copied too.
    const Bytes expected{0, 0, 0, 2, 0x67, 9, 0, 0, 0, 3, 0x65, 8, 7};
    const std::pair<Bytes, bool> cases[] = {
        {{0, 0, 0, 1, 0x67, 9, 0, 0, 0, 1, 0x65, 8, 7}, true},
        {{0, 0, 1, 0x67, 9, 0, 0, 0, 1, 0x65, 8, 7}, false},
        {{5, 0, 0, 1, 0x67, 9, 0, 0, 0, 1, 0x65, 8, 7}, false},
    };
    for (const auto& [stream, isInPlace] : cases) {
        const auto block = RecycledMemory::Create(stream);
        const auto converted = ConvertAnnexBToLengthPrefixed(block, Standard::H264);
        EXPECT_EQ(converted == block, isInPlace);
        EXPECT_THAT(converted->Bytes(), ElementsAreArray(expected));
    }
}

TEST(AnnexB, BuildsADecoderConfigurationRecordOnlyFromWhatFits)
{
    const Bytes stream = AnnexBStream({{0x09, 0x10}, {0x68, 5}, {0x67, 100, 0, 40}, {0x65, 1, 2}});
    EXPECT_TRUE(HasSequenceParameterSet(stream, Standard::H264));
    EXPECT_FALSE(HasHevcSequenceParameterSet(stream));
    // The distance runs from the first unit, at offset 4, to the end of the sequence parameter
    // set, at 20.
    EXPECT_EQ(GetParameterSetSpan(FindAvcNalUnits(stream)), 16U);

    Bytes record(17);
    ASSERT_EQ(BuildDecoderConfigurationRecord(Standard::H264, stream, record), record.size());
    // Profile, compatibility and level come from the three bytes after 0x67. The sequence set
    // precedes the picture set here, although the stream has them the other way round. The size is
    // 8 + 4 + 3 + 2 = 17, so a buffer of 16 is refused.
    EXPECT_THAT(record, ElementsAre(1, 100, 0, 40, 0xff, 0xe1, 0, 4, 0x67, 100, 0, 40, 1, 0, 2, 0x68, 5));

    EXPECT_FALSE(BuildDecoderConfigurationRecord(Standard::HEVC, stream, record));
    EXPECT_FALSE(BuildAvcDecoderConfigurationRecord(stream, std::span(record).first(16)));
    EXPECT_FALSE(BuildAvcDecoderConfigurationRecord(AnnexBStream({{0x67, 100, 0}}), record));
}

// 1080p50, at the given rate.
Bytes AccessUnit(size_t slices, uint32_t bitRate, bool hasRecoveryPoint)
{
    BitWriter sps;
    // 120 by 68 macroblocks make 1920 x 1088, and the crop of 4 units of two lines below leaves
    // 1080. The rate is 100 / (2 * 1) = 50.
    sps.Bits(8, 0x67).Bits(8, 77).Bits(16, 42).UE({0, 0, 2, 0}).Bits(1, 0).UE({119, 67});
    sps.Bits(3, 0b111).UE({0, 0, 0, 4}).Bits(6, 0b100001).Bits(32, 1).Bits(32, 100).Bits(2, 0b11);
    // The field counts units of 64 bits a second, less one, so bitRate has to be a multiple of 64
    // and at least 64.
    sps.UE({0}).Bits(8, 0).UE({bitRate / 64 - 1, 0}).Bits(25, 0);

    // The second unit is a supplemental message, of type 6 for a recovery point and otherwise of
    // type 5.
    std::vector<Bytes> units{sps.Payload(), {0x06, static_cast<uint8_t>(hasRecoveryPoint ? 6 : 5), 0x80}};
    units.resize(units.size() + slices, Bytes(40, 0x65));
    return AnnexBStream(units);
}

TEST(H264AccessUnit, IsClassifiedByItsSlicesOrByItsRate)
{
    using enum H264StreamKind;
    EXPECT_EQ(ClassifyH264AccessUnit(AccessUnit(8, 64, false), ClassifyBy::SliceCount), EightSlice);
    EXPECT_EQ(ClassifyH264AccessUnit(AccessUnit(9, 64, false), ClassifyBy::SliceCount), None);
    EXPECT_EQ(ClassifyH264AccessUnit(AccessUnit(10, 64, false), ClassifyBy::SliceCount), TenSlice);
    EXPECT_EQ(ClassifyH264AccessUnit(Bytes(35), ClassifyBy::SliceCount), None);

    H264AccessUnitInfo info;
    // The rate is the same in this call and the next; the recovery point alone moves the class
    // from 25 to 75 and the kind with it.
    EXPECT_EQ(ClassifyH264AccessUnit(AccessUnit(1, 74'999'808, false), ClassifyBy::BitRate, &info), TenSlice);
    EXPECT_EQ(info.classValue, 25U);
    EXPECT_EQ(info.size, (PictureSize{1920, 1080}));
    EXPECT_EQ(ClassifyH264AccessUnit(AccessUnit(1, 74'999'808, true), ClassifyBy::BitRate, &info),
              EightSlice);
    EXPECT_EQ(info.classValue, 75U);
    EXPECT_EQ(ClassifyH264AccessUnit(AccessUnit(1, 64'000, false), ClassifyBy::BitRate, &info), None);
}

} // namespace

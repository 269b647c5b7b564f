/*
 * Works out from a track's codec tag and from the ADHR, ACLR and ARES extensions of its first
 * sample description how its DNx frames are coded. The constructor fetches the extensions once,
 * and most queries then pick fields out of those bytes at fixed offsets. When neither ADHR nor
 * ARES was found, queries that go through ExpectData answer false, while those that go through
 * RequireData raise an error. GetDNxHDAlphaType combines these answers with the size of one sample
 * to tell whether alpha data follows the frame.
 */
#include "AvidQTMetaHelper.h"

#include "ByteFields.h"
#include "Diagnostics.h"

#include <Brasque/CodecFactory.h>
#include <Brasque/DNx.h>

#include <climits>
#include <iomanip>

namespace Tarquil {

using Importer::BigEndianAt;

namespace {

namespace ADHR {
constexpr FourCC kType = "ADHR"_fourcc;
constexpr FourCC kVersion1 = "0001"_fourcc;
constexpr FourCC kVersion2 = "0002"_fourcc;
// Byte offsets into the extension's data, whose first four bytes hold the version.
constexpr size_t kCompressionID = 4;
constexpr size_t kHasAlpha = 20;
constexpr size_t kIsPremultiplied = 22;
constexpr size_t kColorRange = 24; // version 2 only, and little-endian
} // namespace ADHR

namespace ARES {
constexpr FourCC kType = "ARES"_fourcc;
constexpr size_t kCompressionID = 8;
constexpr size_t kFieldHeight = 16;
constexpr size_t kFieldCount = 20;
} // namespace ARES

namespace ACLR {
constexpr FourCC kType = "ACLR"_fourcc;
constexpr size_t kColorRange = 8;
} // namespace ACLR

constexpr uint32_t kFlaggedColorRange = 2;
constexpr int kDeepAlphaBits = 10;

// Empty when the extension is absent or ends before the given 32-bit field does.
Ost::BinaryData ReadExtension(const QT::IQTTrack& track, size_t description, FourCC type, size_t field)
{
    // Only the field named by the caller is checked, so a later one may still be missing and has
    // to be read as an optional. For ADHR the check reaches byte 7, which covers the version in
    // bytes 0 to 3 as well.
    Ost::BinaryData data;
    if (track.GetSampleDescriptionExtension(description, type, data) != QT::Status::Ok ||
        !BigEndianAt<uint32_t>(data.Bytes(), field))
        return {};
    return data;
}

bool HasADHRVersion(const Ost::BinaryData& data, FourCC version)
{
    return BigEndianAt<uint32_t>(data.Bytes(), 0) == static_cast<uint32_t>(version);
}

std::string ToHexadecimal(QT::ByteSpan data)
{
    std::ostringstream text;
    text << std::hex << std::setfill('0');
    // Widening to unsigned makes the stream print a number instead of a character. The width lasts
    // for one output only, so it is set for each byte: 0x0a and 0xff give "0aff".
    for (const unsigned byte : data)
        text << std::setw(2) << byte;
    return std::move(text).str();
}

} // namespace

// The reads depend on each other: the version found in ADHR decides whether ACLR is fetched, and
// the absence of ADHR whether ARES is.
AvidQTMetaHelper::AvidQTMetaHelper(QT::TrackRef track)
    : mTrack(std::move(track)),
      mHostHasCodec(Brasque::CodecFactory::IsCompressorAvailable(Brasque::kCodecDNx))
{
    if (!mHostHasCodec) return;

    const QT::IQTTrack& video = Importer::GetMovieChecked(mTrack);
    mADHR = ReadExtension(video, 0, ADHR::kType, ADHR::kCompressionID);
    if (IsADHRVersion1()) mACLR = ReadExtension(video, 0, ACLR::kType, ACLR::kColorRange);
    const FourCC codec = video.GetCodec();
    if (mADHR.Empty() && (codec == "AVdn"_fourcc || codec == "AVmp"_fourcc))
        mARES = ReadExtension(video, 0, ARES::kType, ARES::kCompressionID);
    // Either one is enough, since both carry a compression ID. A missing ACLR doesn't count as a
    // gap.
    mGotAllData = !mADHR.Empty() || !mARES.Empty();
}

// Reports the gap but lets the caller go on. Its read from the empty mADHR then finds no value,
// which is unequal to 1 and so gives false.
bool AvidQTMetaHelper::ExpectData(std::string_view query) const
{
    if (mHostHasCodec && !mGotAllData) Importer::ReportAssertion({"AvidQTMetaHelper"}, query, "mGotAllData");
    return mHostHasCodec;
}

// The assertion is reported before the error is raised. Without the codec nothing is raised, and
// the caller has to leave with its own false or 0.
bool AvidQTMetaHelper::RequireData(std::string_view query) const
{
    if (ExpectData(query) && !mGotAllData) {
        zebcore::config::ThrowError("$$$/zebcore/utility/Error/Contract/InputContractViolation="
                                    "An input contract violation has occurred!");
    }
    return mHostHasCodec;
}

// Goes by the codec tag alone, so it can answer even when no extension was found.
bool AvidQTMetaHelper::GetIsDNxHR() const
{
    return mHostHasCodec && mTrack->GetCodec() == "AVdh"_fourcc;
}

bool AvidQTMetaHelper::GetColorRangeFlag() const
{
    if (!mHostHasCodec) return false;
    // A missing field falls back to the flagged value, so a track that states no range answers
    // true.
    const auto range = IsADHRVersion2() ? Importer::LittleEndianAt<uint32_t>(mADHR.Bytes(), ADHR::kColorRange)
                                        : BigEndianAt<uint32_t>(mACLR.Bytes(), ACLR::kColorRange);
    return range.value_or(kFlaggedColorRange) == kFlaggedColorRange;
}

bool AvidQTMetaHelper::IsADHRVersion1() const
{
    return HasADHRVersion(mADHR, ADHR::kVersion1);
}

bool AvidQTMetaHelper::IsADHRVersion2() const
{
    return HasADHRVersion(mADHR, ADHR::kVersion2);
}

bool AvidQTMetaHelper::GetHasAlpha() const
{
    return ExpectData("AvidQTMetaHelper::GetHasAlpha") &&
           BigEndianAt<uint16_t>(mADHR.Bytes(), ADHR::kHasAlpha) == 1;
}

bool AvidQTMetaHelper::IsDNxHRAlphaPremultiplied() const
{
    return ExpectData("AvidQTMetaHelper::IsDNxHRAlphaPremultiplied") &&
           BigEndianAt<uint16_t>(mADHR.Bytes(), ADHR::kIsPremultiplied) == 1;
}

int32_t AvidQTMetaHelper::GetDNxHDCompressionID() const
{
    if (!RequireData("AvidQTMetaHelper::GetDNxHDCompressionID")) return 0;
    // After RequireData one of the two is filled, and ReadExtension has made sure that its ID can
    // be read.
    const auto id = mADHR.Empty() ? BigEndianAt<uint32_t>(mARES.Bytes(), ARES::kCompressionID)
                                  : BigEndianAt<uint32_t>(mADHR.Bytes(), ADHR::kCompressionID);
    return static_cast<int32_t>(id.value_or(0));
}

bool AvidQTMetaHelper::GetAllImageDescriptionsIdentical() const
{
    if (!RequireData("AvidQTMetaHelper::GetAllImageDescriptionsIdentical")) return false;

    const auto firstID = static_cast<uint32_t>(GetDNxHDCompressionID());
    for (size_t index = 1; index < mTrack->GetDescriptionCount(); ++index) {
        // Later descriptions are compared by ARES only, even if the first ID came from ADHR. One
        // without a readable ARES is passed over.
        const Ost::BinaryData data = ReadExtension(*mTrack, index, ARES::kType, ARES::kCompressionID);
        if (!data.Empty() && BigEndianAt<uint32_t>(data.Bytes(), ARES::kCompressionID) != firstID)
            return false;
    }
    return true;
}

bool AvidQTMetaHelper::GetIsRGB() const
{
    return mHostHasCodec && Brasque::IsRGBFlavor(GetDNxHDCompressionID());
}

bool AvidQTMetaHelper::GetIsDeep() const
{
    return RequireData("AvidQTMetaHelper::GetIsDeep") && Brasque::IsDeepDNxHDFlavor(GetDNxHDCompressionID());
}

// Two fields of 540 lines in a picture 1080 high answer true, two of 1080 lines false. Without
// ARES there is no field count, and the answer is false.
bool AvidQTMetaHelper::GetHasFields() const
{
    if (!RequireData("AvidQTMetaHelper::GetHasFields") || GetIsDNxHR()) return false;
    const int64_t fieldHeight = BigEndianAt<uint32_t>(mARES.Bytes(), ARES::kFieldHeight).value_or(0);
    return BigEndianAt<uint32_t>(mARES.Bytes(), ARES::kFieldCount) == 2U &&
           mTrack->GetDescription().video.height == 2 * fieldHeight;
}

void AvidQTMetaHelper::TraceData() const
{
    if (!RequireData("AvidQTMetaHelper::TraceData")) return;
    const QT::Extension extensions[] = {
        {ARES::kType, mARES.Bytes()}, {ACLR::kType, mACLR.Bytes()}, {"APRG"_fourcc, mAPRG.Bytes()}};
    for (const QT::Extension& extension : extensions)
        IMPORTER_TRACE("AvidQTMetaHelper", 5, extension.type, ": ", ToHexadecimal(extension.data));
}

DNxHDAlphaType GetDNxHDAlphaType(const QT::SampleRecord& sample, const AvidQTMetaHelper& meta, int32_t width,
                                 int32_t height)
{
    // Tested before the compression ID is asked for, as that query raises an error when the
    // extensions are missing.
    if (meta.IsADHRVersion2() || meta.GetIsDNxHR()) return DNxHDAlphaType::None;
    const int32_t id = meta.GetDNxHDCompressionID();
    if (Brasque::IsDNx4441080P(id)) return DNxHDAlphaType::None;

    const int64_t frameSize = Brasque::GetCompressedFrameSizeFromCompressionID(id, width, height);
    // For 1920 by 1080 this is 2592000 bytes when deep and 2073600 otherwise. The product is
    // formed in 64 bits.
    const int64_t planeSize =
        int64_t{width} * height * (meta.GetIsDeep() ? kDeepAlphaBits : CHAR_BIT) / CHAR_BIT;
    const auto followsFrame = [&](int64_t alphaSize) {
        constexpr int64_t kOptionalMarkerSize = 4;
        const int64_t extra = sample.size - frameSize;
        // A deep 1920 by 1080 plane thus matches 2592000 or 2592004 extra bytes. A sample no
        // longer than its frame never matches.
        return extra > 0 && (extra == alphaSize || extra == alphaSize + kOptionalMarkerSize);
    };
    if (followsFrame(planeSize)) return DNxHDAlphaType::Uncompressed;
    return followsFrame(frameSize) ? DNxHDAlphaType::Compressed : DNxHDAlphaType::None;
}

} // namespace Tarquil

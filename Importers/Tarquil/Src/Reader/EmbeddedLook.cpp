/*
 * Tells the host about a look that the camera stored in the movie's metadata, and about the clip's
 * colour. The look itself isn't copied: MakeLookRecord notes its size, file offset, checksum and
 * path, and HandOver passes that record on together with the name of the effect.
 */
#include "EmbeddedLook.h"

#include "CQelCRC32CheckSum.h"
#include "MovieMetadata.h"
#include "QTNativeReader.h"
#include "Text.h"

#include <Ostrel/Environment.h>

#include <boost/algorithm/string/predicate.hpp>

#include <cstring>

namespace Tarquil {

namespace {

constexpr std::string_view kLookBurnedInKey = "com.arri.camera.LookFileBurnedIn";
constexpr char kGradingEffectName[] = "QZ.ORVX Tessel";

uint32_t ChecksumOf(QT::ByteSpan look)
{
    CQelCRC32CheckSum checksum;
    checksum.Update(look.data(), static_cast<uint32_t>(look.size()));
    return checksum.GetRegister();
}

std::optional<EmbeddedLookRecord> MakeLookRecord(QT::ByteSpan look, uint64_t fileOffset,
                                                 std::u16string_view path)
{
    // Checked before the path is copied into the record's own array. A path outside these lengths
    // yields no record, and the host gets the colour alone.
    if (path.size() < EmbeddedLookRecord::kShortestPath || path.size() > EmbeddedLookRecord::kLongestPath)
        return std::nullopt;

    EmbeddedLookRecord record{.size = static_cast<uint32_t>(look.size()), .fileOffset = fileOffset};
    if (Ost::LUTUtils::IsQELMARAvailable()) record.checksum = ChecksumOf(look);
    path.copy(record.path.data(), path.size());
    return record;
}

HostResult HandOver(const EmbeddedLookRecord& look, const StringSuite* strings, EmbeddedLookRec& record)
{
    // The host calls twice: without a buffer to learn the size, then with one that must hold that
    // many bytes.
    if (!record.buffer) {
        record.bufferSize = sizeof look;
        return HostResult::Ok;
    }

    Importer::ScopedHostString effect(strings, std::string(kGradingEffectName));
    // The name is made before the buffer is written, so a failure leaves the buffer untouched.
    if (!effect) return HostResult::OtherError;
    record.matchName = effect.Release();
    std::memcpy(record.buffer, &look, sizeof look);
    return HostResult::Ok;
}

} // namespace

HostResult QTNativeReader::GetEmbeddedLookEffect(uint32_t stream, EmbeddedLookRec& record) const
{
    if (stream != kVideoStream) return HostResult::NoSuchStream;

    const QT::MetadataItem* item = GetMovie().FindMetadata(kCameraLookKey);
    if (const auto burnedIn = item ? FindMetadataText(GetMovie(), kLookBurnedInKey) : std::nullopt) {
        const auto* look = std::get_if<QT::ByteSpan>(&item->value);
        // A look already burned into the pictures mustn't be applied again.
        if (!look || boost::iequals(*burnedIn, "Yes", std::locale::classic())) return HostResult::NotHandled;

        // The look is in the movie file, even when the pictures are in another.
        if (const auto made =
                MakeLookRecord(*look, item->fileOffset + GetMovie().GetBaseOffset(), mFiles.moviePath)) {
            const HostResult result = HandOver(*made, mSuites.strings, record);
            if (result != HostResult::Ok) return result;
        }
    }
    GetColorDescription(record.color);
    return HostResult::Ok;
}

} // namespace Tarquil

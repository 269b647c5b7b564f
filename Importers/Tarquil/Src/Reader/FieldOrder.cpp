/*
 * Settles the field order from the most specific source that has an answer. DV goes by codec and
 * frame rate alone, IMX and DNx ask the Avid metadata first, and the atom in the track's
 * description serves the rest.
 */
#include "FieldOrder.h"

#include "AvidQTMetaHelper.h"
#include "CodecFamilies.h"
#include "DVCodecs.h"
#include "Diagnostics.h"

namespace Tarquil {

namespace {

FieldType FieldTypeOf(const QT::FieldInfo& atom)
{
    enum Detail : uint8_t { kSeparateUpper = 1, kSeparateLower = 6, kWovenUpper = 9, kWovenLower = 14 };

    // A single field is progressive whatever the detail says. With two, detail 9 gives UpperFirst
    // and 14 LowerFirst; an unlisted detail gives Undetermined.
    if (atom.count == 1) return FieldType::Progressive;
    if (atom.count != 2) return FieldType::Undetermined;
    if (atom.detail == kSeparateUpper || atom.detail == kWovenUpper) return FieldType::UpperFirst;
    if (atom.detail == kSeparateLower || atom.detail == kWovenLower) return FieldType::LowerFirst;
    return FieldType::Undetermined;
}

} // namespace

std::optional<FieldType> DetermineFieldType(const QT::TrackRef& track, const VideoInfo& video)
{
    if (IsDVCodec(video.codec)) return GetDVFieldType(video.codec, video.timescale, video.frameDuration);

    if (IsIMXCodec(video.codec) || IsDNxCodec(video.codec)) {
        if (const AvidQTMetaHelper meta(track); meta.GotAllData())
            return meta.GetHasFields() ? FieldType::UpperFirst : FieldType::Progressive;
    }
    // Reached by IMX and DNx too when their metadata is incomplete. No atom gives an empty result,
    // which differs from Undetermined, the answer for an atom with unusable values.
    const auto& atom = Importer::GetMovieChecked(track).GetDescription().video.fields;
    return atom ? std::optional(FieldTypeOf(*atom)) : std::nullopt;
}

} // namespace Tarquil

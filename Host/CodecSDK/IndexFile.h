// The two halves of a movie's index as files. A file that is damaged, or that was written for media of
// another size or by another version of the decoders, is refused.
#pragma once

#include "MovieIndex.h"

#include <string_view>

namespace CodecSDK {

struct SoundIndex {
    std::vector<SoundTrack> tracks;
    bool movieHasPictures = false; // so that the other half is missed only when there is one
};

bool WriteSoundIndex(std::u16string_view path, uint64_t mediaSize, const MovieIndex& movie);
bool WritePictureIndex(std::u16string_view path, uint64_t mediaSize, const PictureTrack& track);

std::optional<SoundIndex> ReadSoundIndex(std::u16string_view path, uint64_t mediaSize);
std::optional<PictureTrack> ReadPictureIndex(std::u16string_view path, uint64_t mediaSize);

} // namespace CodecSDK

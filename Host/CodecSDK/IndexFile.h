// The two halves of a movie's index as files. A file that is damaged, or that was written for media of
// another size or by another version of the decoders, is refused.
#pragma once

#include "MovieIndex.h"

#include <span>
#include <string_view>

namespace CodecSDK {

bool WriteSoundIndex(std::u16string_view path, uint64_t mediaSize, std::span<const SoundTrack> tracks);
bool WritePictureIndex(std::u16string_view path, uint64_t mediaSize, const PictureTrack& track);

std::optional<std::vector<SoundTrack>> ReadSoundIndex(std::u16string_view path, uint64_t mediaSize);
std::optional<PictureTrack> ReadPictureIndex(std::u16string_view path, uint64_t mediaSize);

} // namespace CodecSDK

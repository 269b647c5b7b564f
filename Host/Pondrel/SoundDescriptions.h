// Reads the sound descriptions of all three versions into one form.
#pragma once

#include "BoxReader.h"

namespace QT {

struct SoundContext {
    uint32_t timescale = 0;
    bool hasIsoEntries = false; // ISO's version 1 lacks the fields that QuickTime's adds.
};

// The reader stands at the description's version. Answers its extensions.
BoxList ParseSoundFields(FieldReader reader, FourCC codec, const SoundContext& context,
                         SoundDescription& sound);

} // namespace QT

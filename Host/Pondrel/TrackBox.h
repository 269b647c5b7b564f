// What one 'trak' box says, before the movie around it is taken into account.
#pragma once

#include "DataReferences.h"
#include "Timeline.h"

#include <Pondrel/IQTTrack.h>

namespace QT {

struct TrackBox {
    FourCC mediaType = FourCC::None;
    bool isEnabled = false;
    VisualSize visualSize;
    uint32_t timescale = 0;
    std::vector<SampleDescription> descriptions;
    std::vector<DataReference> references = {DataReference()};
    EditList edits;
    SampleTables tables;
    bool isReadable = false;
    BoxList children;
};

// Throws only when the headers that say what kind of track it is are damaged.
TrackBox ParseTrackBox(ByteSpan payload, uint64_t fileSize);

// From the payload of 'mvhd' or 'mdhd', which begin alike.
uint32_t ParseTimescale(ByteSpan payload);

} // namespace QT

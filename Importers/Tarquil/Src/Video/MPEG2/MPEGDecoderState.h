// What an MPEG-2 reader shares with all of its requests, which may outlive it.
#pragma once

#include "InFlightPictures.h"
#include "MPEGDependencies.h"

#include <Halvic/MPEG2Decoder.h>

namespace Tarquil {

struct DecoderState {
    DecoderState(QT::SampleTable table, uint32_t duration, MPEGDependencies records)
        : samples(std::move(table)), frameDuration(duration), dependencies(std::move(records))
    {}

    // Storage frames outside the table find its first or last sample. Empty only without samples.
    std::optional<QT::SampleRecord> FindSampleRecord(int64_t storageFrame) const;

    const QT::SampleTable samples;
    const uint32_t frameDuration;
    const MPEGDependencies dependencies;

    InFlightPictures inFlight;

    std::mutex decoderLock;                // held for a whole group
    std::shared_ptr<MPEG2Decoder> decoder; // made by the first request that decodes
};

// On one of the clip's pooled streams, or on a new one. Null when memory runs out.
std::shared_ptr<MPEG2Decoder> GetOrCreateMPEG2Decoder(PoolID pool);

} // namespace Tarquil

// What an MPEG-2 reader shares with all of its requests, which may outlive it.
#pragma once

#include "GroupBacklog.h"
#include "InFlightPictures.h"
#include "MPEGDependencies.h"

#include <Halvic/MPEG2Decoder.h>

#include <set>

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
    // One group being decoded, the next ready, and one being read.
    GroupBacklog backlog{3};

    std::mutex decoderLock;                // held for a whole group, and while the decoder is made
    std::shared_ptr<MPEG2Decoder> decoder; // made by the first request, or by the next after a failure
    MainConceptDecoder::Parameters decoderParameters;
    std::set<int64_t> producedFrames; // that the decoder's requests have put into the cache
};

// How the decoder is to write pictures in the format.
MainConceptDecoder::Parameters MakeDecoderParameters(PoolID pool, HostPixelFormat format);

// On one of the clip's pooled streams, or on a new one. Null when the SDK makes none, or memory runs out.
std::shared_ptr<MPEG2Decoder> GetOrCreateMPEG2Decoder(const MainConceptDecoder::Parameters& parameters);

} // namespace Tarquil

#include "MPEGDecoderState.h"

#include "SampleTiming.h"

#include <algorithm>

namespace Tarquil {

std::optional<QT::SampleRecord> DecoderState::FindSampleRecord(int64_t storageFrame) const
{
    return FindSampleInList(static_cast<uint64_t>(std::max<int64_t>(storageFrame, 0)) * frameDuration,
                            samples);
}

std::shared_ptr<MPEG2Decoder> GetOrCreateMPEG2Decoder(PoolID pool)
try {
    MainConceptDecoderPool& streams = MainConceptDecoder::sDecoderPool;
    const MainConceptDecoderPoolAllocPending pending(streams);
    DecoderStreamPtr stream = streams.BorrowInstance(pool);
    if (!stream) {
        stream = MPEG2Decoder::CreateDecoder();
        streams.AddInstance(pool, stream);
    }
    return std::make_shared<MPEG2Decoder>(std::move(stream));
} catch (const std::bad_alloc&) {
    return nullptr;
}

} // namespace Tarquil

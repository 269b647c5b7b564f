#include "MPEG2Stream.h"

#include "HostConfiguration.h"

#include <mutex>
#include <set>

namespace {

// Whether the pool has had its first stream refused.
bool RefusesFirstStream(int32_t pool)
{
    static std::mutex mutex;
    static std::set<int32_t> refused;
    const std::scoped_lock lock(mutex);
    return refused.insert(pool).second;
}

} // namespace

DecoderStreamPtr MPEG2Decoder::CreateDecoder(const Parameters& parameters)
{
    // A real SDK may be out of licences or of memory. This one refuses each pool's first stream.
    if (Host::GetConfiguration().Strict() && RefusesFirstStream(parameters.poolID)) return nullptr;
    return std::make_shared<bufstream>(parameters);
}

MPEG2Decoder::MPEG2Decoder(DecoderStreamPtr stream, const Parameters& parameters)
    : MainConceptDecoder(std::move(stream), parameters)
{}

void MPEG2Decoder::SetChromaFormat(int32_t chromaFormat)
{
    mStream->SetChromaFormat(chromaFormat);
}

// Pictures that can't be decoded are never replaced here, so there is nothing to switch off.
void MPEG2Decoder::SetUseFrameSpoofing(bool /*useSpoofing*/) {}

#include "MPEG2Stream.h"

#include <algorithm>

// Never destroyed: readers may still be closing while the process ends.
MainConceptDecoderPool& MainConceptDecoder::sDecoderPool = *new MainConceptDecoderPool;

DecoderStreamPtr MainConceptDecoderPool::BorrowInstance(PoolID pool)
{
    const std::scoped_lock lock(mMutex);
    const auto [first, last] = mStreams.equal_range(pool);
    const auto idle = std::find_if(first, last, [](const auto& entry) { return !entry.second->isInUse; });
    return idle == last ? nullptr : idle->second;
}

void MainConceptDecoderPool::AddInstance(PoolID pool, DecoderStreamPtr stream)
{
    const std::scoped_lock lock(mMutex);
    mStreams.emplace(pool, std::move(stream));
}

void MainConceptDecoder::PurgePoolByID(PoolID pool)
{
    const std::scoped_lock lock(sDecoderPool.mMutex);
    sDecoderPool.mStreams.erase(pool);
}

MainConceptDecoder::MainConceptDecoder(DecoderStreamPtr stream) : mStream(std::move(stream))
{
    mStream->isInUse = true;
}

MainConceptDecoder::~MainConceptDecoder()
{
    mStream->isInUse = false;
}

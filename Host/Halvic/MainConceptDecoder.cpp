/*
 * Lends MPEG-2 decoder streams from a shared pool, keyed by pool ID, and wraps one stream in each
 * MainConceptDecoder. The pool's map is read and changed under its mutex. A stream stays in the
 * map while a decoder uses it, and isInUse alone tells whether it can be lent; the decoder's other
 * methods pass straight through to its stream.
 */
#include "MPEG2Stream.h"

#include <algorithm>

// Never destroyed: readers may still be closing while the process ends.
MainConceptDecoderPool& MainConceptDecoder::sDecoderPool = *new MainConceptDecoderPool;

DecoderStreamPtr MainConceptDecoderPool::BorrowInstance(int32_t pool)
{
    const std::scoped_lock lock(mMutex);
    const auto [first, last] = mStreams.equal_range(pool);
    // With two streams under ID 7 and the first in use, this finds the second; an unknown ID gives
    // an empty range, and so null.
    const auto idle = std::find_if(first, last, [](const auto& entry) { return !entry.second->isInUse; });
    return idle == last ? nullptr : idle->second;
}

void MainConceptDecoderPool::AddInstance(int32_t pool, DecoderStreamPtr stream)
{
    const std::scoped_lock lock(mMutex);
    mStreams.emplace(pool, std::move(stream));
}

void MainConceptDecoder::PurgePoolByID(int32_t pool)
{
    const std::scoped_lock lock(sDecoderPool.mMutex);
    // Drops the ID's entries whether or not they are in use.
    sDecoderPool.mStreams.erase(pool);
}

// The stream must not be null, though BorrowInstance can answer null.
MainConceptDecoder::MainConceptDecoder(DecoderStreamPtr stream, const Parameters& parameters)
    : mStream(std::move(stream))
{
    mStream->isInUse = true;
    mStream->SetUp(parameters);
    // The stream may have served an earlier decoder.
    mStream->Flush();
}

MainConceptDecoder::~MainConceptDecoder()
{
    // Makes the stream eligible for BorrowInstance again, if its entry hasn't been purged.
    mStream->isInUse = false;
}

void MainConceptDecoder::FlushCache()
{
    mStream->Flush();
}

void MainConceptDecoder::SetCompressedBuffer(const uint8_t* address)
{
    mStream->SetAddress(address);
}

void MainConceptDecoder::SetInfo(uint64_t size)
{
    mStream->SetSize(size);
}

bool MainConceptDecoder::FindSequenceHeader()
{
    return mStream->FindSequenceHeader();
}

bool MainConceptDecoder::ProcessSequenceHeader()
{
    return mStream->ProcessSequenceHeader();
}

int32_t MainConceptDecoder::GetHeight() const
{
    return mStream->Height();
}

void MainConceptDecoder::SetDestinationBuffer(const Planes& planes, const PlaneRowBytes& rowBytes)
{
    mStream->SetDestination(planes, rowBytes);
}

bool MainConceptDecoder::GetNextPicture(int32_t& temporalReference, int32_t& pictureType)
{
    return mStream->NextPicture(temporalReference, pictureType);
}

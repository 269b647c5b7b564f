/*
 * Keeps one list of marks, under one mutex, for the pictures that requests are about to decode. A
 * request that finds a mark in its own format flags it instead of reading the picture itself, and
 * the owner learns of the flag when it releases that mark.
 */
#include "InFlightPictures.h"

#include <algorithm>

namespace Tarquil {

void InFlightPictures::Marks::Add(int64_t storageFrame)
{
    const std::scoped_lock lock(mPictures.mMutex);
    mPictures.mMarks.push_back({this, storageFrame, false});
}

bool InFlightPictures::Marks::Release(int64_t storageFrame)
{
    const std::scoped_lock lock(mPictures.mMutex);
    const auto found = std::ranges::find_if(mPictures.mMarks, [&](const Mark& mark) {
        return mark.owner == this && mark.storageFrame == storageFrame;
    });
    if (found == mPictures.mMarks.end()) return false;
    const bool isAwaited = found->isAwaited;
    mPictures.mMarks.erase(found);
    return isAwaited;
}

void InFlightPictures::Marks::ReleaseAll()
{
    const std::scoped_lock lock(mPictures.mMutex);
    std::erase_if(mPictures.mMarks, [this](const Mark& mark) { return mark.owner == this; });
}

bool InFlightPictures::LeaveToOthers(int64_t storageFrame, const FrameFormat& format)
{
    const std::scoped_lock lock(mMutex);
    const auto found = std::ranges::find_if(mMarks, [&](const Mark& mark) {
        return mark.storageFrame == storageFrame && mark.owner->mFormat == format;
    });
    if (found == mMarks.end()) return false;
    // Set under the same lock as the search, so the owner's Release can't slip in between and miss
    // it.
    found->isAwaited = true;
    return true;
}

} // namespace Tarquil

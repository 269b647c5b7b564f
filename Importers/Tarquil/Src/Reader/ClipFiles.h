// The files that make up a clip: the movie and, for a reference movie, those that hold its tracks' media.
#pragma once

#include <Pondrel/IQTTrack.h>

namespace Tarquil {

struct ClipFiles {
    std::u16string moviePath;
    bool hasVideoReferences = false;
    bool hasAudioReferences = false;
    std::vector<std::u16string> resolvedReferences; // by data-reference index; empty without references

    std::optional<std::u16string> ResolvedPathOf(const QT::IQTTrack& track) const
    {
        const size_t index = track.GetDataReferenceIndex();
        if (index >= resolvedReferences.size()) return std::nullopt;
        return resolvedReferences[index];
    }
};

} // namespace Tarquil

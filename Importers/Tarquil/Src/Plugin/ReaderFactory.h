// Parses a movie and builds the one reader that suits its video. It reads nothing but the movie's structure.
#pragma once

#include "QTNativeReader.h"

#include <Pondrel/ExternalReferences.h>

namespace Tarquil {

// The files that a movie refers to, as it records them.
struct MovieReferences {
    QT::ExternalReferenceMaps maps;
    // Empty when some reference names no local file.
    std::optional<QT::AllExternalReferences> all = QT::AllExternalReferences{};

    bool IsEmpty() const { return maps.video.empty() && maps.audio.empty() && maps.other.empty(); }
    bool AreValid(const std::u16string& moviePath) const;
    // Every file of the clip, the first ones by track; empty when a reference leads to no file.
    std::optional<std::vector<std::u16string>> Resolve(const std::u16string& moviePath) const;
};

struct CreatedReader {
    HostResult result = HostResult::Ok;
    ReaderPtr reader{};           // null unless the result is Ok
    MovieReferences references{}; // known whenever the movie could be parsed
};

// Canon Cinema RAW Light files are movies too, and are given here as such.
CreatedReader CreateNativeReader(const std::u16string& path, FourCC fileType, const HostParams* host,
                                 PoolID poolID);
CreatedReader CreateNativeReaderDiscardingReferences(const std::u16string& path, FourCC fileType,
                                                     const HostParams* host, PoolID poolID);

} // namespace Tarquil

// Pondrel, the host's parser of QuickTime and MP4 files. It reads their structure and leaves the media alone.
#pragma once

#include <Pondrel/IQTMovie.h>

namespace QT {

class IPondrel {
public:
    virtual ~IPondrel() = default;

    // Fails with CannotOpen, NotAMovie or Damaged, and with Unsupported for a fragmented, compressed or
    // encrypted movie. Damage within one track's descriptions or tables only makes that track unreadable.
    virtual Result<MovieRef> OpenMovie(const std::u16string& path) const = 0;
};

std::shared_ptr<const IPondrel> MakeParser();

} // namespace QT

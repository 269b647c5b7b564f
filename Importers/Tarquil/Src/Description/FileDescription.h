// The plain text that the host shows as a clip's properties, and the table of its video samples.
#pragma once

#include "ClipFiles.h"
#include "LocalizedText.h"

#include <HostSDK/Records.h>
#include <Pondrel/IQTMovie.h>

namespace Tarquil {

TextHandle BuildFileDescription(const QT::IQTMovie& movie, const ClipFiles& files,
                                const TextFormatter& formatter);

// When the text doesn't fit, the record is told the size it needs and nothing is copied.
HostResult WriteFileDescription(const QT::IQTMovie& movie, const ClipFiles& files, const HostMemory& memory,
                                FileDescriptionRec& record);

// The caller who gives entries has made room for as many as a call without them announced.
HostResult WriteVideoSampleTable(const QT::IQTMovie& movie, SampleTableRec& record);

} // namespace Tarquil

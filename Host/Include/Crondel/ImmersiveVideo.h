// Crondel, the host's media utilities: whether a movie's pictures are to be wrapped round the viewer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Crondel {

enum class Projection : uint32_t { None = 0, Equirectangular = 1 };
enum class StereoLayout : uint32_t { Monoscopic = 0, OverUnder = 1, SideBySide = 2 };

// The four immersive-video fields of the file-information record, in its order.
struct ImmersiveVideoMetadata {
    Projection projection = Projection::None;
    StereoLayout layout = StereoLayout::Monoscopic;
    uint32_t horizontalDegrees = 0;
    uint32_t verticalDegrees = 0;

    bool operator==(const ImmersiveVideoMetadata&) const = default;
};

// From the 'sv3d' and 'st3d' extensions of the first enabled video track: writes the four fields and answers
// true. It leaves them as they are and answers false for flat video, for any projection but the
// equirectangular one, and for a file that can't be parsed. This host has no use for the last argument.
bool FindImmersiveVideoMetadataInQTFile(const std::u16string& path, Projection* projection,
                                        StereoLayout* layout, uint32_t* horizontalDegrees,
                                        uint32_t* verticalDegrees, void* reserved);

} // namespace Crondel

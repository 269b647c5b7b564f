// Tells the families of intra-coded H.264 apart by looking at one access unit.
#pragma once

#include "H264Parser.h"

namespace BitstreamUtils {

// The two families differ in their slices to a picture: eight, or ten.
enum class H264StreamKind : uint64_t { None = 0, EightSlice = 1, TenSlice = 2 };

enum class ClassifyBy { SliceCount, BitRate };

struct H264AccessUnitInfo {
    H264StreamKind kind = H264StreamKind::None;
    uint32_t classValue = 0; // the nominal megabits a second; only when classified by bit rate
    PictureSize size;
    bool isInterlaced = false;
    uint32_t bitDepth = 0;
    PictureRate frameRate;
    bool isFullRange = false;
};

// The bytes are in Annex B form. Too few of them are of no kind and leave the information as it was.
// Asking for the information throws where H264SequenceInfo::GetFrameRate does.
H264StreamKind ClassifyH264AccessUnit(ByteSpan data, ClassifyBy mode, H264AccessUnitInfo* info = nullptr);

} // namespace BitstreamUtils

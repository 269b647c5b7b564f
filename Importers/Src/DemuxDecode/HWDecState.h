// One demux-decode engine of an MPEG instance that is opened for video.
#pragma once

#include "MPEGDecodeOptions.h"

#include <zebcore/Threads.h>
#include <zebmediatypes/FourCC.h>

namespace tovrin {
class MainConceptVideoDemuxDecode;
}

namespace Importer {

class HWDecState {
public:
    HWDecState();
    ~HWDecState();

    // How far ahead a frame must be for another decoder to reach it sooner.
    uint32_t GetMinRepositionDistance() const { return mMinRepositionDistance; }

    zebcore::threads::RecursiveMutex lock; // for whoever uses the decoder
    // It reads through the instance's file, so no other reference may outlast the state.
    std::shared_ptr<tovrin::MainConceptVideoDemuxDecode> decoder;
    int32_t currentFrame = -1;
    bool opened = false;

private:
    uint32_t mMinRepositionDistance;
};

// The two-plane twin of a planar format, when the options ask for such output from hardware.
HostPixelFormat MapDecoderPixelFormat(const MPEGDecodeOptions& options, HostPixelFormat format);

} // namespace Importer

// From what libavcodec decodes to the host's formats, for the host's own decoders.
#pragma once

#include "LibavHandles.h"

#include <HostPicture.h>
#include <PixelFormatTable.h>

namespace Lmb {

// A view of a decoder's picture. A codec that knows better than the frame's tags changes the fields.
struct DecodedPicture {
    static constexpr int kMaxPlanes = 4;
    static constexpr int kAlphaPlane = 3;
    static constexpr int kPalettePlane = 1;

    // YUV that goes into YUV keeps its matrix, since a clip is asked for in a format that names its own.
    // On the way to RGB it has the frame's, or when that is untagged, the usual one for its size.
    DecodedPicture(const AVFrame& frame, HostPixelFormat destination);

    // For formats with a whole number of bytes in a sample and no palette.
    void DropTopRows(int count);

    AVPixelFormat format;
    int width;
    int height;
    std::array<const uint8_t*, kMaxPlanes> planes{};
    std::array<int, kMaxPlanes> rowBytes{};
    HostPixels::YUVMatrix matrix; // this and the range are ignored for RGB
    HostPixels::ColorRange range;
    bool interlaced;
};

// Keeps its scaler and its working memory from one picture to the next. For one thread at a time.
class DecodedPictureConverter {
public:
    // As Lmb_Convert, but scales when the sizes differ. It is a single pass unless it scales, or the
    // picture is grey, indexed or oddly packed.
    [[nodiscard]] bool Convert(const DecodedPicture& source, const Picture& destination,
                               Stores stores = Stores::Cached);

private:
    bool Resample(DecodedPicture& picture, AVPixelFormat format, int width, int height);

    Libav::Handle<SwsContext> mScaler;
    Libav::Handle<AVFrame> mResampled;
};

// As the converter does, but only the rows from `first` to before `end` of a picture of the destination's
// size, for pairs whose rows are converted each by itself. False, with nothing written, for others. Rows that
// don't overlap may be converted on several threads at once.
[[nodiscard]] bool ConvertRows(const DecodedPicture& source, const Picture& destination, int first, int end);
// False where ConvertRows is false for every picture into this format, before the picture is known.
bool MayConvertRowsInto(HostPixelFormat destination);

// The matrix that untagged video of this height is taken to have.
HostPixels::YUVMatrix UsualMatrix(int height);

} // namespace Lmb

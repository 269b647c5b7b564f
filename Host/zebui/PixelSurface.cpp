/*
 * Paints rectangles and images in software into an array of RGB pixels. A rectangle goes through
 * the transform in force, the pixels whose centres it holds are found for each axis, and a shader
 * gives each one a colour to be blended over what was there. Images only borrow the caller's
 * pixels, which must therefore outlive them.
 */
#include "PixelSurface.h"

#include <zebui/Nodes.h>

#include <algorithm>
#include <cmath>

namespace Host {

namespace {

namespace scrivel = zebui::scrivel;

// Red, green and blue, from 0 to 255.
using Shade = std::array<float, 3>;

constexpr float kFullLevel = 255;
constexpr float kPixelCenter = 0.5F;
constexpr int kImagePixelBytes = 4;

Shade Mix(const Shade& from, const Shade& to, float share)
{
    const auto mix = [&](size_t channel) { return from[channel] + (to[channel] - from[channel]) * share; };
    return {mix(0), mix(1), mix(2)};
}

// The two pixels on either side of a place, and how far it is from the first to the second.
struct Neighbors {
    Neighbors(float place, int count)
    {
        // Pixel centres lie at halves: among 4 pixels, a place of 0.5 becomes 1.5, so pixels 1 and
        // 2 share it equally. The clamp keeps places near the edges on the outermost pixel.
        const float exact = std::clamp(place * count - kPixelCenter, 0.0F, static_cast<float>(count - 1));
        first = static_cast<int>(exact);
        second = std::min(first + 1, count - 1);
        share = exact - static_cast<float>(first);
    }

    int first;
    int second;
    float share;
};

class BorrowedImage final : public scrivel::ImageInterface {
public:
    BorrowedImage(int width, int height, ptrdiff_t rowBytes, const uint8_t* pixels)
        : mWidth(width), mHeight(height), mRowBytes(rowBytes), mPixels(pixels)
    {}

    // Blends along both rows first, then between them.
    Shade Sample(float across, float down) const
    {
        const Neighbors columns(across, mWidth);
        const Neighbors rows(down, mHeight);
        const auto inRow = [&](int y) {
            return Mix(At(columns.first, y), At(columns.second, y), columns.share);
        };
        return Mix(inRow(rows.first), inRow(rows.second), rows.share);
    }

private:
    Shade At(int x, int y) const
    {
        const uint8_t* bgrx = mPixels + y * mRowBytes + x * kImagePixelBytes;
        return {static_cast<float>(bgrx[2]), static_cast<float>(bgrx[1]), static_cast<float>(bgrx[0])};
    }

    int mWidth;
    int mHeight;
    ptrdiff_t mRowBytes;
    const uint8_t* mPixels;
};

class SoftwareDrawing final : public zebui::ui::UI_NodeManager, scrivel::SupplierInterface {
    const SupplierInterface* GetDefaultDrawSupplier() const override { return this; }

    std::unique_ptr<scrivel::ImageInterface> NewImage(int32_t width, int32_t height, ptrdiff_t rowBytes,
                                                      scrivel::ImageFormat format,
                                                      const uint8_t* pixels) const override
    {
        // Dividing the row's bytes can't overflow as multiplying the width might. A negative row
        // length, as of a bottom-up image, is refused here too.
        if (!pixels || width <= 0 || height <= 0 || rowBytes / kImagePixelBytes < width ||
            format != scrivel::ImageFormat::BGRX8)
            return nullptr;
        return std::make_unique<BorrowedImage>(width, height, rowBytes, pixels);
    }
};

// The pixels of one axis whose centres lie in a stretch, which may run backwards.
struct Coverage {
    Coverage(float stretchStart, float stretchLength, int count) : start(stretchStart), length(stretchLength)
    {
        // Finds the first pixel whose centre is at or past the edge: a stretch from 1.2 to 3.6
        // gives 1 and 4, which covers pixels 1 to 3. Two stretches that meet at an edge never both
        // cover a pixel there.
        const auto pixelAt = [&](float edge) {
            return static_cast<int>(
                std::clamp(std::ceil(edge - kPixelCenter), 0.0F, static_cast<float>(count)));
        };
        begin = pixelAt(std::min(start, start + length));
        end = pixelAt(std::max(start, start + length));
    }

    // A negative length still counts from 0 at the start, which mirrors the image. A stretch of no
    // length covers no pixels, so painting never divides by 0 here.
    float PlaceOf(int pixel) const { return (static_cast<float>(pixel) + kPixelCenter - start) / length; }

    float start;
    float length;
    int begin;
    int end;
};

} // namespace

PixelSurface::PixelSurface(int width, int height, RGBPixel background)
    : mWidth(width), mHeight(height), mPixels(static_cast<size_t>(width) * height, background)
{}

void PixelSurface::RestoreState()
{
    // The first transform stays even after one restore too many, because the others read the last
    // entry unchecked.
    if (mTransforms.size() > 1) mTransforms.pop_back();
}

void PixelSurface::Translate(float x, float y)
{
    mTransforms.back().x.offset += x;
    mTransforms.back().y.offset += y;
}

void PixelSurface::Scale(float x, float y)
{
    Transform& now = mTransforms.back();
    // The offset is scaled too, so a later call acts on the result of the earlier ones: moving by
    // 10 and then scaling by 2 gives an offset of 20, the other order 10.
    now = {{now.x.scale * x, now.x.offset * x}, {now.y.scale * y, now.y.offset * y}};
}

void PixelSurface::Paint(const zebui::RectF& area, float opacity, const auto& shader)
{
    const Transform& now = mTransforms.back();
    const Coverage columns(area.x * now.x.scale + now.x.offset, area.width * now.x.scale, mWidth);
    const Coverage rows(area.y * now.y.scale + now.y.offset, area.height * now.y.scale, mHeight);
    for (int y = rows.begin; y < rows.end; ++y) {
        for (int x = columns.begin; x < columns.end; ++x) {
            RGBPixel& pixel = mPixels[y * mWidth + x];
            Shade below;
            std::ranges::copy(pixel, below.begin());
            // Colour channels and opacity must lie from 0 to 1, so that the rounded mix fits a
            // byte.
            std::ranges::transform(Mix(below, shader(columns.PlaceOf(x), rows.PlaceOf(y)), opacity),
                                   pixel.begin(),
                                   [](float level) { return static_cast<uint8_t>(std::lrint(level)); });
        }
    }
}

void PixelSurface::FillRect(const zebui::RectF& area, const scrivel::Color& color)
{
    const Shade shade{color.red * kFullLevel, color.green * kFullLevel, color.blue * kFullLevel};
    Paint(area, color.alpha, [&](float, float) { return shade; });
}

void PixelSurface::DrawImage(const scrivel::ImageInterface& image, const zebui::RectF& area, float opacity)
{
    // Casting to a reference makes an image of another class throw std::bad_cast before anything
    // is painted.
    const auto& borrowed = dynamic_cast<const BorrowedImage&>(image);
    Paint(area, opacity, [&](float across, float down) { return borrowed.Sample(across, down); });
}

} // namespace Host

const zebui::ui::UI_NodeManager& zebui::ui::UI_NodeManager::Get(bool /*createIfMissing*/)
{
    static const Host::SoftwareDrawing manager;
    return manager;
}

// A surface in memory, on which a view is painted before the toolkit shows it.
#pragma once

#include <zebui/Scrivel.h>

#include <array>
#include <vector>

namespace Host {

using RGBPixel = std::array<uint8_t, 3>;

class PixelSurface final : public zebui::scrivel::SurfaceInterface {
public:
    PixelSurface(int width, int height, RGBPixel background);

    // Top-down and unpadded.
    const std::vector<RGBPixel>& Pixels() const { return mPixels; }

    void SaveState() override { mTransforms.push_back(mTransforms.back()); }
    void RestoreState() override;
    void Translate(float x, float y) override;
    void Scale(float x, float y) override;
    void FillRect(const zebui::RectF& area, const zebui::scrivel::Color& color) override;
    // Takes only the images of the default supplier.
    void DrawImage(const zebui::scrivel::ImageInterface& image, const zebui::RectF& area,
                   float opacity) override;

private:
    struct Axis {
        float scale = 1;
        float offset = 0;
    };
    struct Transform {
        Axis x;
        Axis y;
    };

    // The shader gets each covered pixel's place in the area, from 0 to 1 both ways.
    void Paint(const zebui::RectF& area, float opacity, const auto& shader);

    int mWidth;
    int mHeight;
    std::vector<RGBPixel> mPixels;
    std::vector<Transform> mTransforms{1}; // the last is in force
};

} // namespace Host

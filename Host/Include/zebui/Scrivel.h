// The drawing layer: what a view paints itself with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zebui {

struct RectF {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    bool operator==(const RectF&) const = default;
};

} // namespace zebui

namespace zebui::scrivel {

struct Color {
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 1;
};

// Four bytes a pixel, of which the last is ignored.
enum class ImageFormat : int32_t { BGRX8 = 6 };

class ImageInterface {
public:
    virtual ~ImageInterface() = default;
};

class SupplierInterface {
public:
    // Over the caller's pixels, which must outlive it; the first row is its top. Null when they aren't an
    // image.
    virtual std::unique_ptr<ImageInterface> NewImage(int32_t width, int32_t height, ptrdiff_t rowBytes,
                                                     ImageFormat format, const uint8_t* pixels) const = 0;

protected:
    ~SupplierInterface() = default;
};

// Its origin is the view's top left corner. Transforms act on what is drawn in the order in which they were
// made.
class SurfaceInterface {
public:
    virtual void SaveState() = 0;
    virtual void RestoreState() = 0;
    virtual void Translate(float x, float y) = 0;
    virtual void Scale(float x, float y) = 0;

    virtual void FillRect(const RectF& area, const Color& color) = 0;
    virtual void DrawImage(const ImageInterface& image, const RectF& area, float opacity) = 0;

protected:
    ~SurfaceInterface() = default;
};

class SavedSurfaceState {
public:
    explicit SavedSurfaceState(SurfaceInterface& surface) : mSurface(surface) { mSurface.SaveState(); }
    ~SavedSurfaceState() { mSurface.RestoreState(); }
    SavedSurfaceState(const SavedSurfaceState&) = delete;
    SavedSurfaceState& operator=(const SavedSurfaceState&) = delete;

private:
    SurfaceInterface& mSurface;
};

struct DrawContext {
    const SupplierInterface& supplier;
    SurfaceInterface& surface;
};

} // namespace zebui::scrivel

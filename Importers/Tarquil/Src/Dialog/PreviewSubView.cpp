/*
 * Keeps one frame and draws it upright and letterboxed in a view of fixed size. SetQpix checks the
 * frame, works out its area and takes it over, then asks for a redraw on the main thread; UI_Draw
 * later paints from that stored frame. DisposeFrame empties the view, after which drawing does
 * nothing.
 */
#include "PreviewSubView.h"

#include <zebcore/Config.h>
#include <zebcore/MainThread.h>

#include <cmath>

namespace Tarquil::Dialog {

namespace {

namespace scrivel = zebui::scrivel;

constexpr scrivel::Color kBandColor{.red = 0, .green = 0, .blue = 0, .alpha = 1};
constexpr float kOpaque = 1;
// Redraws go to the main thread at the host's usual priority, and also while the dialog is modal.
constexpr int32_t kRedrawPriority = 0;

float DisplayedWidthOf(const Importer::Frame& frame)
{
    // A zero denominator gives width 0, so Letterbox yields an empty area and the bands cover the
    // view.
    const auto [numerator, denominator] = frame.PixelAspect();
    const float ratio =
        denominator == 0 ? 0 : static_cast<float>(numerator) / static_cast<float>(denominator);
    return static_cast<float>(frame.Format().width) * ratio;
}

zebui::RectF Letterbox(float width, float height, const zebui::RectF& view)
{
    zebui::RectF area = view;
    // Tells by cross-multiplying which side limits the size. A 1920 x 1080 frame in a 480 x 360
    // view compares 691200 with 518400, gets height 270 and starts at y 45.
    if (width * view.height > view.width * height)
        area.height = std::round(view.width * height / width);
    else
        area.width = std::round(view.height * width / height);
    area.x = std::trunc((view.width - area.width) / 2);
    area.y = std::trunc((view.height - area.height) / 2);
    return area;
}

bool CanBeShown(const Importer::Picture& picture)
{
    // A positive height matters to Letterbox, which divides by it.
    return picture.pixels && picture.width > 0 && picture.height > 0 &&
           (picture.format == Pixels::kBGRX8 || picture.format == Pixels::kBGRA8);
}

} // namespace

PreviewSubView::PreviewSubView(const zebui::RectF& rect)
    : mBounds{0, 0, std::round(rect.width), std::round(rect.height)}
{
    UI_SetVisible(false);
    UI_SetEnabled(false);
}

void PreviewSubView::SetQpix(Importer::Frame frame)
{
    const Importer::Picture picture = frame.Picture();
    if (!CanBeShown(picture)) return;
    mFrameArea = Letterbox(DisplayedWidthOf(frame), static_cast<float>(picture.height), mBounds);
    mFrame = std::move(frame);
    PostRedraw();
}

void PreviewSubView::DisposeFrame()
{
    mFrame = {};
    UI_Invalidate();
}

void PreviewSubView::PostRedraw()
{
    zebcore::threads::CallFromMainThread(
        [weakView = weak_from_this()] {
            // The view may be gone by the time the main thread gets here.
            if (const auto view = weakView.lock()) view->UI_Invalidate();
        },
        kRedrawPriority, true);
}

void PreviewSubView::UI_Draw(const scrivel::DrawContext& context) const
{
    if (!mFrame) return;
    const scrivel::SavedSurfaceState state(context.surface);
    if (mFrameArea != mBounds) context.surface.FillRect(mBounds, kBandColor);

    // A frame's rows are stored bottom-up.
    context.surface.Translate(0, -mBounds.height);
    context.surface.Scale(1, -1);

    const Importer::Picture picture = mFrame.Picture();
    // Both accepted formats are drawn as BGRX8, so the alpha of a BGRA8 frame has no effect.
    const auto image = context.supplier.NewImage(picture.width, picture.height, picture.rowBytes,
                                                 scrivel::ImageFormat::BGRX8, picture.pixels);
    if (!image) zebcore::config::DoThrowNullPtrException("zebui::scrivel::ImageInterface");
    context.surface.DrawImage(*image, mFrameArea, kOpaque);
}

} // namespace Tarquil::Dialog

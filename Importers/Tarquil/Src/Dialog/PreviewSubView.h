// Shows one frame, as large as it fits, between black bands.
#pragma once

#include "Frame.h"

#include <zebui/Nodes.h>

namespace Tarquil::Dialog {

class PreviewSubView : public zebui::ui::UI_SubView {
public:
    // It stays hidden until it has been put in its place.
    explicit PreviewSubView(const zebui::RectF& rect);

    // The view owns what it draws. It ignores an empty frame, and one that isn't 8-bit BGR.
    void SetQpix(Importer::Frame frame);
    void DisposeFrame();

    // It is the host's to destroy on the main thread, and it wants every draw that the host offers.
    bool DestructOnMainThread() const override { return true; }
    bool UI_WantsDraw() const override { return true; }
    void UI_Draw(const zebui::scrivel::DrawContext& context) const override;

private:
    void PostRedraw();

    const zebui::RectF mBounds; // from the origin, in whole pixels
    Importer::Frame mFrame;
    zebui::RectF mFrameArea;
};

} // namespace Tarquil::Dialog

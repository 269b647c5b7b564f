// Arranges controls in rows and columns. The labels of a column's rows line up.
#pragma once

#include <zebui/Nodes.h>

namespace Host {

struct LayoutBox {
    enum class Flow { None, Row, Column };
    enum class Alignment { Start, Center, End, Fill };

    zebui::ui::UI_NodePtr node{}; // null for a row or a column
    float width = 0;              // for those, Measure works both out
    float height = 0;
    float topMargin = 0;
    Alignment horizontal = Alignment::Start; // in a column
    Alignment vertical = Alignment::Center;  // in a row
    bool isLabel = false;

    Flow flow = Flow::None;
    float spacing = 0;
    std::vector<LayoutBox> children{};

    void Measure();
    // Gives every node its rectangle.
    void Place(const zebui::RectF& area) const;
};

} // namespace Host

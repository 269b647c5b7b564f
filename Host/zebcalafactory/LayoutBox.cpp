#include "LayoutBox.h"

#include <algorithm>
#include <cmath>

namespace Host {

namespace {

using Alignment = LayoutBox::Alignment;
using Flow = LayoutBox::Flow;

struct Stretch {
    float start = 0;
    float length = 0;
};

Stretch Align(Alignment alignment, float length, Stretch room)
{
    switch (alignment) {
    case Alignment::Start: return {room.start, length};
    case Alignment::Center: return {room.start + std::floor((room.length - length) / 2), length};
    case Alignment::End: return {room.start + room.length - length, length};
    case Alignment::Fill: break;
    }
    return room;
}

LayoutBox* LeadingLabelOf(LayoutBox& box)
{
    if (box.isLabel) return &box;
    return box.flow == Flow::Row && !box.children.empty() ? LeadingLabelOf(box.children.front()) : nullptr;
}

void EqualizeLabels(std::vector<LayoutBox>& rows)
{
    float widest = 0;
    for (LayoutBox& row : rows)
        if (const LayoutBox* label = LeadingLabelOf(row)) widest = std::max(widest, label->width);
    for (LayoutBox& row : rows)
        if (LayoutBox* label = LeadingLabelOf(row)) label->width = widest;
}

// What a row has to spare goes to its last box, if that is one that fills.
void PlaceRow(const LayoutBox& row, const zebui::RectF& area)
{
    float x = area.x;
    for (const LayoutBox& box : row.children) {
        const bool fills = &box == &row.children.back() && box.horizontal == Alignment::Fill;
        const Stretch down =
            Align(box.vertical, box.height, {area.y + box.topMargin, area.height - box.topMargin});
        box.Place({x, down.start, fills ? area.x + area.width - x : box.width, down.length});
        x += box.width + row.spacing;
    }
}

void PlaceColumn(const LayoutBox& column, const zebui::RectF& area)
{
    float y = area.y;
    for (const LayoutBox& box : column.children) {
        const Stretch across = Align(box.horizontal, box.width, {area.x, area.width});
        box.Place({across.start, y + box.topMargin, across.length, box.height});
        y += box.topMargin + box.height + column.spacing;
    }
}

} // namespace

void LayoutBox::Measure()
{
    if (children.empty()) return;
    if (flow == Flow::Column) EqualizeLabels(children);

    const bool isRow = flow == Flow::Row;
    float along = -spacing;
    float across = 0;
    for (LayoutBox& box : children) {
        box.Measure();
        const float fullHeight = box.topMargin + box.height;
        along += spacing + (isRow ? box.width : fullHeight);
        across = std::max(across, isRow ? fullHeight : box.width);
    }
    width = isRow ? along : across;
    height = isRow ? across : along;
}

void LayoutBox::Place(const zebui::RectF& area) const
{
    switch (flow) {
    case Flow::None: node->UI_SetLocalRectF(area); break;
    case Flow::Row: PlaceRow(*this, area); break;
    case Flow::Column: PlaceColumn(*this, area); break;
    }
}

} // namespace Host

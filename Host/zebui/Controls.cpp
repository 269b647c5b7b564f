/*
 * Holds the state behind pop-ups, number fields and sliders. Setters store a value and ask for a
 * redraw, while the methods for the user's actions also call the handlers, so a handler may set a
 * control without being called again for it.
 */
#include <zebui/Controls.h>

#include <algorithm>
#include <cmath>

namespace zebui::controls {

namespace {

// Adding 0 turns a negative zero into the one that people expect to read.
double NearestMultiple(double value, double step)
{
    return step > 0 ? std::round(value / step) * step + 0.0 : value;
}

} // namespace

void UI_Control::Notify() const
{
    for (const Handler& handler : mHandlers)
        handler();
}

// ---- Pop-ups

void UI_Popup::AddItem(std::u16string text)
{
    mItems.push_back(std::move(text));
}

void UI_Popup::DeleteAllItems()
{
    mItems.clear();
    SetSelectedIndex(kNoItem);
}

void UI_Popup::SetSelectedIndex(int64_t index)
{
    mSelected = index >= 0 && index < std::ssize(mItems) ? static_cast<int32_t>(index) : kNoItem;
    UI_Invalidate();
}

void UI_Popup::UserPicks(int32_t index)
{
    SetSelectedIndex(index);
    Notify();
}

// ---- Sliders and numbers

void UI_ValueControl::SetValue(double value)
{
    mValue = Limited(value);
    UI_Invalidate();
}

void UI_ValueControl::SetValueRange(double minimum, double maximum)
{
    mMinimum = minimum;
    mMaximum = std::max(minimum, maximum);
    // Set again to bring the old value into the new range.
    SetValue(mValue);
}

void UI_ValueControl::SetDecimals(int decimals)
{
    mDecimals = decimals;
    UI_Invalidate();
}

void UI_ValueControl::UserSteps(int lines)
{
    // With a line size of 5, one step up from 7 makes 12, which lands on the multiple 10. The last
    // limit is needed because a multiple may lie outside the range.
    UserChanges(Limited(NearestMultiple(Limited(mValue) + lines * mLineSize, mLineSize)));
}

double UI_ValueControl::Limited(double value) const
{
    // clamp would let a NaN through, since no comparison with it holds.
    return std::isnan(value) ? mMinimum : std::clamp(value, mMinimum, mMaximum);
}

void UI_ValueControl::UserChanges(double value)
{
    if (value == mValue) return;
    mValue = value;
    UI_Invalidate();
    Notify();
}

void UI_Slider::SetDrawTrackUseFullWidth(bool usesFullWidth)
{
    mTrackUsesFullWidth = usesFullWidth;
    UI_Invalidate();
}

double UI_Slider::GetPosition() const
{
    const double span = GetMaximum() - GetMinimum();
    return span > 0 ? (GetValue() - GetMinimum()) / span : 0;
}

void UI_Slider::UserDragsTo(double position)
{
    const double value = NearestMultiple(std::lerp(GetMinimum(), GetMaximum(), position), GetLineSize());
    // Whole numbers come after the line size, and the limit last, as rounding may leave the range.
    UserChanges(Limited(mSnapsToIntegers ? NearestMultiple(value, 1) : value));
}

} // namespace zebui::controls

// The controls of dialogs. Only what the user does to one is notified, never what its setters do.
#pragma once

#include <zebui/Nodes.h>

#include <functional>

namespace zebui::controls {

class UI_StaticText : public ui::UI_Node {};
class UI_StaticImage : public ui::UI_Node {};
class UI_Divider : public ui::UI_Node {};

using Handler = std::function<void()>;

class UI_Control : public ui::UI_Node {
protected:
    void AddHandler(Handler handler) { mHandlers.push_back(std::move(handler)); }
    void Notify() const;

private:
    std::vector<Handler> mHandlers;
};

class UI_Button : public UI_Control {
public:
    void NotifyWhenChanged(Handler handler) { AddHandler(std::move(handler)); }
    void UserPresses() const { Notify(); }
};

class UI_Popup : public UI_Control {
public:
    static constexpr int32_t kNoItem = -1;

    const std::vector<std::u16string>& GetItems() const { return mItems; }
    void AddItem(std::u16string text);
    void DeleteAllItems();
    int32_t GetSelectedIndex() const { return mSelected; }
    // An index that no item has selects none.
    void SetSelectedIndex(int64_t index);

    // Also when the user picks the item that was selected already.
    void NotifyWhenChanged(Handler handler) { AddHandler(std::move(handler)); }
    void UserPicks(int32_t index);

private:
    std::vector<std::u16string> mItems;
    int32_t mSelected = kNoItem;
};

class UI_ValueControl : public UI_Control {
public:
    double GetValue() const { return mValue; }
    // Keeps it within the range.
    void SetValue(double value);
    double GetMinimum() const { return mMinimum; }
    double GetMaximum() const { return mMaximum; }
    void SetValueRange(double minimum, double maximum);
    // What an arrow key adds.
    double GetLineSize() const { return mLineSize; }
    void SetLineSize(double size) { mLineSize = size; }
    int GetDecimals() const { return mDecimals; }
    void SetDecimals(int decimals);

    // At every move of a drag, and at every key that is typed.
    void NotifyWhenChangedInteractively(Handler handler) { AddHandler(std::move(handler)); }
    void UserSteps(int lines);

protected:
    double Limited(double value) const;
    void UserChanges(double value);

private:
    double mValue = 0;
    double mMinimum = 0;
    double mMaximum = 0;
    double mLineSize = 1;
    int mDecimals = 0;
};

class UI_Slider : public UI_ValueControl {
public:
    void SetSnapToIntegralValues(bool snaps) { mSnapsToIntegers = snaps; }
    // Otherwise the track ends where the middle of the knob does.
    void SetDrawTrackUseFullWidth(bool usesFullWidth);
    bool GetDrawTrackUseFullWidth() const { return mTrackUsesFullWidth; }

    // From 0 at the minimum to 1 at the maximum. A drag ends on a multiple of the line size.
    double GetPosition() const;
    void UserDragsTo(double position);

private:
    bool mSnapsToIntegers = false;
    bool mTrackUsesFullWidth = false;
};

class UI_HotTextNumber : public UI_ValueControl {
public:
    // A number that is still being typed may lie outside the range.
    void UserTypes(double value) { UserChanges(value); }
    void UserStopsTyping() { SetValue(GetValue()); }
};

} // namespace zebui::controls

/*
 * Gives each node of a dialog an FLTK widget that shows it and reports back to it. State flows one
 * way on Refresh: when the node says that it has changed, its place, visibility and enabled state
 * are copied to the widget, which then redraws from the node. Input flows the other way, from
 * FLTK's events and callbacks to the node's User methods, mostly inside the context's Perform. A
 * widget keeps no value of its own, except that the number field has its text and remembers what
 * was last typed.
 */
#include "NodeWidgets.h"

#include "PixelSurface.h"
#include "Theme.h"
#include "Toolkit.h"

#include <zebcore/Strings.h>
#include <zebui/Controls.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Float_Input.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iomanip>
#include <optional>
#include <sstream>

namespace Host {

namespace {

using namespace zebui::controls;
using zebui::ui::UI_Node;
using zebui::ui::UI_SubView;

// Plain text for FLTK, which gives some characters a meaning unless they are doubled.
std::string Escaped(const std::u16string& text, std::string_view special)
{
    std::string escaped;
    // With "@&" as the special characters, "A&B" becomes "A&&B". Going byte by byte is fine, as no
    // byte of a longer UTF-8 sequence equals an ASCII character.
    for (const char character : zebcore::string::UTF16to8(text))
        escaped.append(special.find(character) == std::string_view::npos ? 1 : 2, character);
    return escaped;
}

// Base is the FLTK class that the widget builds on, and NodeType lets MakeFirstThatFits ask which
// node it is for.
template <typename Node, typename Base = Fl_Widget>
class WidgetOf : public Base, public NodeWidget {
public:
    using NodeType = Node;

    WidgetOf(Node& node, WidgetContext& context) : Base(0, 0, 0, 0), mNode(node), mContext(context) {}

    Fl_Widget& Widget() override { return *this; }

    void Refresh() override
    {
        // The widget was made with no size, and gets its place only here.
        if (mNode.TakeInvalidation()) {
            const auto [x, y, width, height] = mNode.UI_GetLocalRectF();
            this->resize(std::lround(x), std::lround(y), std::lround(width), std::lround(height));
            mNode.UI_IsVisible() ? this->show() : this->hide();
            mNode.UI_IsEnabled() ? this->activate() : this->deactivate();
            // Loading comes before the redraw, so that a widget with a copy draws the new one.
            Load();
            this->redraw();
        }
        // This comes last because FLTK gives no focus to a widget that is hidden or inactive.
        if (mNode.TakeFocusRequest()) this->take_focus();
    }

protected:
    // For a widget that keeps a copy of something.
    virtual void Load() {}

    bool HasFocus() const { return Fl::focus() == this; }

    void DrawPlate(Fl_Color fill) const
    {
        Theme::DrawPlate(this->x(), this->y(), this->w(), this->h(), fill, HasFocus());
    }

    void DrawText(const std::u16string& text, Fl_Align alignment, int inset = 0) const
    {
        fl_font(Theme::kFont, Theme::kFontSize);
        fl_color(this->active_r() ? Theme::kText : Theme::kOutline);
        // With symbols off, an @ in the text is drawn as it is, so nothing needs escaping here.
        fl_draw(zebcore::string::UTF16to8(text).c_str(), this->x() + inset, this->y(), this->w() - 2 * inset,
                this->h(), alignment | FL_ALIGN_CLIP, nullptr, /*draw_symbols*/ 0);
    }

    // For a widget that takes the focus and shows it; true when the event was about that.
    bool HandleFocus(int event)
    {
        // A push takes the focus but still answers false, so that the caller goes on to act on the
        // click.
        if (event == FL_PUSH) this->take_focus();
        if (event != FL_FOCUS && event != FL_UNFOCUS) return false;
        this->redraw();
        return true;
    }

    Node& mNode;
    WidgetContext& mContext;
};

// ---- What is only looked at

class TextWidget final : public WidgetOf<UI_StaticText> {
    using WidgetOf::WidgetOf;

    void draw() override
    {
        fl_rectf(x(), y(), w(), h(), Theme::kWindow);
        DrawText(mNode.GetText(), FL_ALIGN_RIGHT);
    }
};

class ImageWidget final : public WidgetOf<UI_StaticImage> {
    using WidgetOf::WidgetOf;

    void draw() override
    {
        DrawPlate(Theme::kField);
        DrawText(mNode.GetText(), FL_ALIGN_CENTER);
    }
};

class DividerWidget final : public WidgetOf<UI_Divider> {
    using WidgetOf::WidgetOf;

    void draw() override { fl_rectf(x(), y(), w(), h(), Theme::kButton); }
};

class SubViewWidget final : public WidgetOf<UI_SubView> {
    using WidgetOf::WidgetOf;

    void draw() override
    {
        RGBPixel background;
        Fl::get_color(Theme::kField, background[0], background[1], background[2]);
        // Drawing a sub view runs the dialog's code, so it goes through Perform. If that throws,
        // the unfinished surface isn't put on the screen.
        mContext.Perform([&] {
            PixelSurface surface(w(), h(), background);
            if (mNode.UI_WantsDraw()) mNode.UI_Draw({mContext.Supplier(), surface});
            fl_draw_image(reinterpret_cast<const uchar*>(surface.Pixels().data()), x(), y(), w(), h(),
                          sizeof(RGBPixel));
        });
    }
};

// ---- Controls

class ButtonWidget final : public WidgetOf<UI_Button, Fl_Button> {
public:
    ButtonWidget(UI_Button& node, WidgetContext& context) : WidgetOf(node, context)
    {
        callback([](Fl_Widget* button) { static_cast<ButtonWidget*>(button)->Press(); });
    }

private:
    void Press()
    {
        mContext.Perform([&] { mNode.UserPresses(); });
    }

    int handle(int event) override
    {
        // Enter presses the button that has the focus. Unless it is taken here, it would go on to
        // the window, which presses OK.
        if (event != FL_KEYBOARD || !IsEnterKey()) return Fl_Button::handle(event);
        Press();
        return 1;
    }

    void draw() override
    {
        const Fl_Color fill = mNode.GetIdentifier() == kOKButton ? Theme::kAccent : Theme::kButton;
        // An FLTK button's value is set while it is held down, which darkens it.
        DrawPlate(value() ? fl_darker(fill) : fill);
        DrawText(mNode.GetText(), FL_ALIGN_CENTER);
    }
};

class SliderWidget final : public WidgetOf<UI_Slider> {
    using WidgetOf::WidgetOf;

    static constexpr int kKnobWidth = 9;
    static constexpr int kTrackHeight = 3;
    static constexpr int kLinesInPage = 10;

    // How far the knob's left edge can move: 100 pixels in a slider 109 wide. At least 1, as
    // DragTo's position is divided by it.
    int Travel() const { return std::max(w() - kKnobWidth, 1); }

    int handle(int event) override
    {
        if (HandleFocus(event)) return 1;
        if (event == FL_KEYBOARD) return HandleKey();
        if (event != FL_PUSH && event != FL_DRAG && event != FL_RELEASE) return 0;
        // The knob is centred under the pointer. In a slider 109 wide, a pointer 54 pixels in puts
        // the knob's left edge at 54 - 4 = 50, which is position 0.5. A drag beyond the ends gives
        // less than 0 or more than 1, and the node is told that as it is.
        const int knobLeft = Fl::event_x() - x() - kKnobWidth / 2;
        return DragTo(static_cast<double>(knobLeft) / Travel());
    }

    bool HandleKey()
    {
        switch (Fl::event_key()) {
        case FL_Left: return Step(-1);
        case FL_Right: return Step(1);
        case FL_Page_Down: return Step(-kLinesInPage);
        case FL_Page_Up: return Step(kLinesInPage);
        case FL_Home: return DragTo(0);
        case FL_End: return DragTo(1);
        default: return false;
        }
    }

    bool Step(int lines)
    {
        mContext.Perform([&] { mNode.UserSteps(lines); });
        return true;
    }

    bool DragTo(double position)
    {
        mContext.Perform([&] { mNode.UserDragsTo(position); });
        return true;
    }

    void draw() override
    {
        // The inset of 4 makes the track begin and end under the middle of the knob at its two
        // extremes.
        const int trackInset = mNode.GetDrawTrackUseFullWidth() ? 0 : kKnobWidth / 2;
        const int trackTop = y() + (h() - kTrackHeight) / 2;
        const int knobLeft = x() + static_cast<int>(std::lround(mNode.GetPosition() * Travel()));
        fl_rectf(x(), y(), w(), h(), Theme::kWindow);
        fl_rectf(x() + trackInset, trackTop, w() - 2 * trackInset, kTrackHeight, Theme::kOutline);
        fl_rectf(knobLeft, y(), kKnobWidth, h(), HasFocus() ? Theme::kFocus : Theme::kText);
    }
};

class NumberWidget final : public WidgetOf<UI_HotTextNumber, Fl_Float_Input> {
public:
    NumberWidget(UI_HotTextNumber& node, WidgetContext& context) : WidgetOf(node, context)
    {
        box(Theme::kFieldBox);
        cursor_color(Theme::kText);
        // The callback then runs at each edit, so the node follows the typing.
        when(FL_WHEN_CHANGED);
        callback([](Fl_Widget* field) { static_cast<NumberWidget*>(field)->ReadTyping(); });
    }

private:
    // Half a number, such as a lone minus sign, changes nothing.
    void ReadTyping()
    {
        std::string_view text = value();
        // from_chars doesn't accept a leading plus sign.
        if (text.starts_with('+')) text.remove_prefix(1);
        double number = 0;
        // Reading stops at the first character that can't belong to the number, so "12e" counts as
        // 12 while the exponent is still to come.
        if (std::from_chars(text.begin(), text.end(), number).ec != std::errc{} || !std::isfinite(number))
            return;
        mTypedValue = number;
        mContext.Perform([&] { mNode.UserTypes(number); });
    }

    // What is being typed stays as it is typed.
    void Load() override
    {
        // If 1.50 is typed and the node holds 1.5, the text stays. If the node holds another
        // number than the one typed, the text is replaced by the node's. Without a typed number
        // the two are never equal, so the text is written.
        if (mTypedValue == mNode.GetValue()) return;
        mTypedValue.reset();
        std::ostringstream text;
        // The classic locale writes a decimal point, which is what from_chars reads back.
        text.imbue(std::locale::classic());
        text << std::fixed << std::setprecision(mNode.GetDecimals()) << mNode.GetValue();
        // Setting the value from code doesn't run the callback, so this doesn't come back as
        // typing.
        value(text.str().c_str());
    }

    int handle(int event) override
    {
        if (event == FL_KEYBOARD && (Fl::event_key() == FL_Up || Fl::event_key() == FL_Down)) {
            mContext.Perform([&] { mNode.UserSteps(Fl::event_key() == FL_Up ? 1 : -1); });
            return 1;
        }
        if (event == FL_UNFOCUS) {
            // Once the typed number is forgotten, the next Load writes the node's value with its
            // own decimals.
            mTypedValue.reset();
            mNode.UserStopsTyping();
        }
        const int isHandled = Fl_Float_Input::handle(event);
        // After tabbing into the field, typing replaces the whole number.
        if (event == FL_FOCUS) position(size(), 0);
        if (event == FL_FOCUS || event == FL_UNFOCUS) redraw();
        return isHandled;
    }

    void draw() override
    {
        Fl_Float_Input::draw();
        // The field's box is drawn with the plain outline, so the one that shows the focus goes
        // over it.
        fl_rect(x(), y(), w(), h(), HasFocus() ? Theme::kFocus : Theme::kOutline);
    }

    std::optional<double> mTypedValue;
};

class PopupWidget final : public WidgetOf<UI_Popup> {
    using WidgetOf::WidgetOf;

    static constexpr int kArrowSize = 4;

    int handle(int event) override
    {
        if (HandleFocus(event)) return 1;
        // For other events the key is 0, which matches none of the keys below.
        const int key = event == FL_KEYBOARD ? Fl::event_key() : 0;
        if (event == FL_PUSH || key == ' ')
            OpenMenu();
        else if (key == FL_Up || key == FL_Down)
            Pick(mNode.GetSelectedIndex() + (key == FL_Up ? -1 : 1));
        else
            return 0;
        return 1;
    }

    void OpenMenu()
    {
        // The menu items keep only pointers to these texts, so they must last until the menu has
        // closed.
        std::vector<std::string> texts;
        for (const std::u16string& item : mNode.GetItems())
            texts.push_back(Escaped(item, "@&"));
        if (texts.empty()) return;

        // An empty item ends the menu.
        std::vector<Fl_Menu_Item> menu(texts.size() + 1);
        // Labels are set once all texts are in, because a growing vector moves its strings.
        for (size_t index = 0; index < texts.size(); ++index)
            menu[index].label(texts[index].c_str());
        // A negative index, as when nothing is selected, opens the menu at its first item.
        const Fl_Menu_Item* selected = &menu[std::max(mNode.GetSelectedIndex(), 0)];
        // Null means that the menu was closed without a choice. Otherwise the distance from the
        // first item is the index.
        if (const Fl_Menu_Item* picked = menu.front().pulldown(x(), y(), w(), h(), selected))
            Pick(static_cast<int32_t>(picked - menu.data()));
    }

    void Pick(int32_t index)
    {
        // The check also stops the arrow keys at the ends: Up on item 0 asks for -1, and nothing
        // happens.
        if (index >= 0 && index < std::ssize(mNode.GetItems()))
            mContext.Perform([&] { mNode.UserPicks(index); });
    }

    void draw() override
    {
        DrawPlate(Theme::kField);
        if (const int32_t index = mNode.GetSelectedIndex(); index != UI_Popup::kNoItem)
            DrawText(mNode.GetItems()[index], FL_ALIGN_LEFT, Theme::kTextInset);

        const int tipX = x() + w() - Theme::kTextInset - 2 * kArrowSize;
        // The arrow is drawn upwards from its tip in rows 1, 3, 5, 7 and 9 pixels wide. In a field
        // 20 high the tip is at 12 and the top row at 8, which centres it.
        const int tipY = y() + (h() + kArrowSize) / 2;
        fl_color(Theme::kText);
        for (int row = 0; row <= kArrowSize; ++row)
            fl_xyline(tipX - row, tipY - row, tipX + row);
    }
};

template <typename First, typename... Others>
std::unique_ptr<NodeWidget> MakeFirstThatFits(UI_Node& node, WidgetContext& context)
{
    // The first widget whose node type matches is taken, so a node type derived from another in
    // the list would have to come before it.
    if (auto* ofKind = dynamic_cast<typename First::NodeType*>(&node))
        return std::make_unique<First>(*ofKind, context);
    if constexpr (sizeof...(Others) > 0)
        return MakeFirstThatFits<Others...>(node, context);
    else
        throw std::logic_error("a dialog holds a node that can't be shown");
}

} // namespace

std::unique_ptr<NodeWidget> MakeNodeWidget(UI_Node& node, WidgetContext& context)
{
    // A node of no listed kind throws. The window calls this from its own loop and not from an
    // FLTK callback, so the exception needs no Perform.
    return MakeFirstThatFits<TextWidget, ImageWidget, DividerWidget, SubViewWidget, ButtonWidget,
                             SliderWidget, NumberWidget, PopupWidget>(node, context);
}

bool IsEnterKey()
{
    // FLTK tells the keypad's Enter from the main one, and both count.
    return Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter;
}

} // namespace Host

#include "DialogBuilder.h"

#include "LayoutBox.h"

#include <zebcore/Config.h>
#include <zebui/Controls.h>

#include <algorithm>
#include <cmath>

namespace Host {

namespace {

using namespace zebui::controls;

constexpr float kDialogMargin = 20;
constexpr float kUsualSpacing = 10;
constexpr float kTextHeight = 18;
constexpr float kFieldHeight = 26;
constexpr float kNumberWidth = 64;
constexpr float kButtonHeight = 28;
constexpr float kNarrowestButton = 88;
constexpr float kButtonPadding = 32;
constexpr float kPopupPadding = 40; // with the arrow

// What each vocabulary calls one thing.
struct Term {
    std::string_view plain;
    std::string_view propertyModel;

    bool Names(const LayoutElement& element) const
    {
        return element.kind == plain || element.kind == propertyModel;
    }
    std::string_view In(const LayoutElement& element) const
    {
        return element.attributes.contains(plain) ? plain : propertyModel;
    }
};

constexpr Term kDialogKind{"zeb_dialog", "dialog"};
constexpr Term kPopupItemKind{"zeb_popup_item", "popup_item"};
constexpr Term kLabel{"label", "name"};
constexpr Term kImageWidth{"min_width", "width"};
constexpr Term kImageHeight{"min_height", "height"};

constexpr std::pair<std::string_view, LayoutBox::Alignment> kAlignments[] = {
    {"left", LayoutBox::Alignment::Start},    {"top", LayoutBox::Alignment::Start},
    {"right", LayoutBox::Alignment::End},     {"bottom", LayoutBox::Alignment::End},
    {"center", LayoutBox::Alignment::Center}, {"fill", LayoutBox::Alignment::Fill}};

LayoutBox::Alignment AlignmentOf(const LayoutElement& element, std::string_view attribute,
                                 LayoutBox::Alignment fallback)
{
    const std::string word = element.Text(attribute);
    for (const auto& [name, alignment] : kAlignments)
        if (word == name) return alignment;
    if (!word.empty()) ThrowLayoutError(element.line, "'" + word + "' is not an alignment");
    return fallback;
}

float LengthOf(const LayoutElement& element, std::string_view attribute, float fallback = 0)
{
    constexpr double kLongest = 16384;
    return static_cast<float>(std::clamp(std::round(element.Number(attribute, fallback)), 0.0, kLongest));
}

std::u16string LabelOf(const LayoutElement& element)
{
    return zebcore::config::Localizer::Get().Lookup(element.Text(kLabel.In(element)));
}

class BoxBuilder {
public:
    BoxBuilder(zebui::ui::UI_DialogView& dialog, const TextMeasure& measure)
        : mDialog(dialog), mMeasure(measure)
    {}

    LayoutBox Column(const LayoutElement& element) { return Container(element, LayoutBox::Flow::Column); }

private:
    struct Kind {
        Term term;
        LayoutBox (BoxBuilder::*build)(const LayoutElement&);
    };

    LayoutBox Build(const LayoutElement& element, bool fillsWidth)
    {
        static constexpr Kind kKinds[] = {
            {{"row", "row"}, &BoxBuilder::Row},
            {{"column", "column"}, &BoxBuilder::Column},
            {{"zeb_ok_cancel_row", "ok_cancel_row"}, &BoxBuilder::OKCancelRow},
            {{"zeb_static_image", "image"}, &BoxBuilder::Image},
            {{"zeb_static_text", "static_text"}, &BoxBuilder::Text},
            {{"zeb_divider", "separator"}, &BoxBuilder::Divider},
            {{"zeb_button", "button"}, &BoxBuilder::Button},
            {{"zeb_slider", "slider"}, &BoxBuilder::Slider},
            {{"zeb_hot_text_number", "inline_edit_number"}, &BoxBuilder::Number},
            {{"zeb_popup", "popup"}, &BoxBuilder::Popup}};
        const Kind* kind =
            std::ranges::find_if(kKinds, [&](const Kind& known) { return known.term.Names(element); });
        if (kind == std::end(kKinds))
            ThrowLayoutError(element.line, "'" + element.kind + "' is not a control");

        LayoutBox box = (this->*kind->build)(element);
        if (fillsWidth && box.horizontal == LayoutBox::Alignment::Start)
            box.horizontal = LayoutBox::Alignment::Fill;
        box.horizontal = AlignmentOf(element, "horizontal", box.horizontal);
        box.vertical = AlignmentOf(element, "vertical", box.vertical);
        box.topMargin = LengthOf(element, "top_margin");
        return box;
    }

    LayoutBox Container(const LayoutElement& element, LayoutBox::Flow flow)
    {
        LayoutBox box{.flow = flow, .spacing = LengthOf(element, "spacing", kUsualSpacing)};
        for (const LayoutElement& child : element.children)
            box.children.push_back(Build(child, element.Flag("resize_children")));
        return box;
    }

    LayoutBox Row(const LayoutElement& element) { return Container(element, LayoutBox::Flow::Row); }

    LayoutBox OKCancelRow(const LayoutElement& element)
    {
        const auto button = [&](const char* identifier, const char* label) {
            return Button({"button", element.line, {{"identifier", identifier}, {"label", label}}});
        };
        return {.horizontal = LayoutBox::Alignment::End,
                .flow = LayoutBox::Flow::Row,
                .spacing = kUsualSpacing,
                .children = {button(kOKButton, "$$$/zebui/Dialog/OK=OK"),
                             button(kCancelButton, "$$$/zebui/Dialog/Cancel=Cancel")}};
    }

    LayoutBox Image(const LayoutElement& element)
    {
        return {Add<UI_StaticImage>(element), LengthOf(element, kImageWidth.In(element)),
                LengthOf(element, kImageHeight.In(element))};
    }

    LayoutBox Text(const LayoutElement& element)
    {
        const auto text = Add<UI_StaticText>(element);
        return {text, WidthOf(text->GetText()), kTextHeight};
    }

    LayoutBox Divider(const LayoutElement& element)
    {
        const float thickness = LengthOf(element, "min_thickness", 1);
        LayoutBox box{Add<UI_Divider>(element), thickness, thickness};
        (element.Text("orientation") == "vertical" ? box.vertical : box.horizontal) =
            LayoutBox::Alignment::Fill;
        return box;
    }

    LayoutBox Button(const LayoutElement& element)
    {
        const auto button = Add<UI_Button>(element);
        return {button, std::max(WidthOf(button->GetText()) + kButtonPadding, kNarrowestButton),
                kButtonHeight};
    }

    LayoutBox Slider(const LayoutElement& element)
    {
        return Labelled(element, {AddValueControl<UI_Slider>(element), LengthOf(element, "length"),
                                  LengthOf(element, "height", kTextHeight)});
    }

    LayoutBox Number(const LayoutElement& element)
    {
        return Labelled(element, {AddValueControl<UI_HotTextNumber>(element), kNumberWidth, kFieldHeight});
    }

    LayoutBox Popup(const LayoutElement& element)
    {
        const auto popup = Add<UI_Popup>(element);
        float widest = 0;
        for (const LayoutElement& item : element.children) {
            if (!kPopupItemKind.Names(item)) ThrowLayoutError(item.line, "a pop-up holds only items");
            popup->AddItem(LabelOf(item));
            widest = std::max(widest, WidthOf(popup->GetItems().back()));
        }
        popup->SetSelectedIndex(0);

        LayoutBox box{popup, widest + kPopupPadding, kFieldHeight};
        if (element.Text("bind") == "right") box.horizontal = LayoutBox::Alignment::Fill;
        return Labelled(element, std::move(box));
    }

    LayoutBox Labelled(const LayoutElement& element, LayoutBox control)
    {
        if (control.node->GetText().empty()) return control;
        LayoutBox label = Text({"static_text", element.line, {{"label", element.Text(kLabel.In(element))}}});
        label.isLabel = true;
        const LayoutBox::Alignment horizontal = control.horizontal;
        return {.horizontal = horizontal,
                .flow = LayoutBox::Flow::Row,
                .spacing = kUsualSpacing,
                .children = {std::move(label), std::move(control)}};
    }

    template <typename Control>
    std::shared_ptr<Control> AddValueControl(const LayoutElement& element)
    {
        auto control = Add<Control>(element);
        control->SetValueRange(element.Number("minimum"), element.Number("maximum"));
        control->SetValue(element.Number("value"));
        control->SetLineSize(element.Number("increment", 1));
        control->SetDecimals(static_cast<int>(LengthOf(element, "decimals")));
        return control;
    }

    template <typename Control>
    std::shared_ptr<Control> Add(const LayoutElement& element)
    {
        auto control = std::make_shared<Control>();
        control->SetIdentifier(element.Text("identifier"));
        control->SetText(LabelOf(element));
        mDialog.ChildPushBack(control);
        return control;
    }

    float WidthOf(const std::u16string& text) const { return std::ceil(mMeasure.WidthOf(text)); }

    zebui::ui::UI_DialogView& mDialog;
    const TextMeasure& mMeasure;
};

} // namespace

std::shared_ptr<zebui::ui::UI_DialogView> BuildDialog(const LayoutElement& layout, const TextMeasure& measure)
{
    if (!kDialogKind.Names(layout)) ThrowLayoutError(layout.line, "a layout starts with its dialog");
    auto dialog = std::make_shared<zebui::ui::UI_DialogView>();
    dialog->SetIdentifier(layout.Text("identifier"));
    dialog->SetText(LabelOf(layout));

    LayoutBox content = BoxBuilder(*dialog, measure).Column(layout);
    content.Measure();
    content.Place({kDialogMargin, kDialogMargin, content.width, content.height});
    dialog->UI_SetLocalRectF({0, 0, content.width + 2 * kDialogMargin, content.height + 2 * kDialogMargin});
    return dialog;
}

} // namespace Host

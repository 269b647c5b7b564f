#include "Theme.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#endif

namespace Host::Theme {

namespace {

// FLTK and fontconfig never free what they allocate for a font. Only that is kept from the leak checker.
void LoadFont()
{
#if __has_feature(address_sanitizer)
    const __lsan::ScopedDisabler theirLeak;
#endif
    fl_font(kFont, kFontSize);
}

} // namespace

void Install()
{
    Fl::set_color(FL_BACKGROUND_COLOR, kWindow);
    Fl::set_color(FL_BACKGROUND2_COLOR, kField);
    Fl::set_color(FL_FOREGROUND_COLOR, kText);
    Fl::set_color(FL_SELECTION_COLOR, kFocus);
    FL_NORMAL_SIZE = kFontSize;
    LoadFont();

    const auto plate = [](int x, int y, int width, int height, Fl_Color fill) {
        DrawPlate(x, y, width, height, fill);
    };
    Fl::set_boxtype(FL_UP_BOX, plate, 2, 2, 4, 4);
    Fl::set_boxtype(kFieldBox, plate, kTextInset - 1, 2, 2 * (kTextInset - 1), 4);
}

void DrawPlate(int x, int y, int width, int height, Fl_Color fill, bool hasFocus)
{
    fl_rectf(x, y, width, height, fill);
    fl_rect(x, y, width, height, hasFocus ? kFocus : kOutline);
}

} // namespace Host::Theme

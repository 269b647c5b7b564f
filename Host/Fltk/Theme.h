// How windows look: flat and dark, so that nothing competes with the picture that is being judged.
#pragma once

#include <FL/Enumerations.H>

namespace Host::Theme {

// FLTK takes a colour as 0xRRGGBB00.
inline constexpr Fl_Color kWindow = 0x2c2d3000;
inline constexpr Fl_Color kField = 0x1b1c1e00;
inline constexpr Fl_Color kButton = 0x3d3f4400;
inline constexpr Fl_Color kOutline = 0x55575d00;
inline constexpr Fl_Color kText = 0xe0e1e400;
inline constexpr Fl_Color kAccent = 0x2f6fc400;
inline constexpr Fl_Color kFocus = 0x7ab4ff00;

inline constexpr Fl_Font kFont = FL_HELVETICA;
inline constexpr Fl_Fontsize kFontSize = 13;

inline constexpr Fl_Boxtype kFieldBox = FL_FREE_BOXTYPE;
inline constexpr int kTextInset = 8;

// Sets what FLTK draws by itself: menus, selections and the inside of fields.
void Install();

// A filled box with an outline that shows whether it has the keyboard's focus.
void DrawPlate(int x, int y, int width, int height, Fl_Color fill, bool hasFocus = false);

} // namespace Host::Theme

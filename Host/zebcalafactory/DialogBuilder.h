// Makes a dialog's controls from a layout in either vocabulary. Rows and columns only place them: all
// controls become children of the dialog, in the layout's order. No dialog can be resized.
#pragma once

#include "LayoutParser.h"
#include "Toolkit.h"

namespace Host {

std::shared_ptr<zebui::ui::UI_DialogView> BuildDialog(const LayoutElement& layout,
                                                      const TextMeasure& measure);

} // namespace Host

#pragma once

#include <string_view>

#include "intro/intro_state.h"

namespace intro {

// A panel as its layout text describes it: "x1,x2,y1,y2,fg,bg" and ",S" for a shadow.
struct PanelLayout {
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0, fg = 0, bg = 0;
  bool shadow = false;
};

// One two-character field, starting at character `position` (from 1), read as a number:
// leading blanks skipped, an optional sign, digits with at most one point, stopping at
// anything else; no digits read as 0.
float readPanelField(std::string_view layout, int position);
// The six fields of a layout text, and its shadow flag (its last character is "S").
PanelLayout readPanelLayout(std::string_view layout);

// A double-line frame around a blank interior in fg on bg, and with a shadow one row
// below and two columns to the right: the cells there keep their characters in 8 on 0.
void drawPanel(Intro& intro, std::string_view layout);

}  // namespace intro

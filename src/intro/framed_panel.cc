/*
 * Turns a compact layout string into a text-mode panel: fields are read at fixed character
 * positions, the inner width follows from the two column numbers, and the frame is printed row by
 * row. A shadow is made by reading cells back from the console and printing them again in other
 * colours, so what lies beneath must be on the screen first. Colour and cursor belong to the
 * console, so each step sets the colour it needs before it prints.
 */
#include "intro/framed_panel.h"

#include "console/numbers.h"
#include "console/text.h"

namespace intro {

using console::charText;
using console::joinText;
using console::repeatChar;
using console::roundToInt;

namespace {

constexpr int kFieldWidth = 2;
constexpr int kShadowFg = 8;
constexpr int kShadowBg = 0;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// First, n times fill, last.
console::Text frameText(int first, int n, int fill, int last) {
  return joinText(joinText(charText(first), repeatChar(n, fill)), charText(last));
}

}  // namespace

float readPanelField(std::string_view layout, int position) {
  // Position 0 wraps to a huge index here, so it reads as 0, just like a position past the end.
  const auto start = static_cast<std::size_t>(position - 1);
  if (start >= layout.size()) return 0;
  const std::string_view field = layout.substr(start, kFieldWidth);

  std::size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t' || field[i] == '\n')) ++i;
  double sign = 1;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
    if (field[i] == '-') sign = -1;
    ++i;
  }
  double value = 0;
  double scale = 1;
  bool point = false;
  for (; i < field.size(); ++i) {
    const char c = field[i];
    if (isDigit(c)) {
      if (point) {
        scale /= 10;
        value += (c - '0') * scale;
      } else {
        value = value * 10 + (c - '0');
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  return static_cast<float>(sign * value);
}

PanelLayout readPanelLayout(std::string_view layout) {
  PanelLayout p;
  // Fields start three characters apart, two digits and a comma, so a one-digit value needs
  // padding: "02" at position 7 gives 2.
  p.x1 = readPanelField(layout, 1);
  p.x2 = readPanelField(layout, 4);
  p.y1 = readPanelField(layout, 7);
  p.y2 = readPanelField(layout, 10);
  p.fg = readPanelField(layout, 13);
  p.bg = readPanelField(layout, 16);
  p.shadow = !layout.empty() && layout.back() == 'S';
  return p;
}

void drawPanel(Intro& intro, std::string_view layout) {
  auto& con = intro.runtime.console;
  const PanelLayout p = readPanelLayout(layout);

  // The columns between the two sides: 13 and 69 give 55, and with both sides the row is 57 cells
  // wide.
  const int n = roundToInt(p.x2 - p.x1 - 1);
  const console::Text top = frameText(201, n, 205, 187);
  const console::Text middle = frameText(186, n, ' ', 186);
  const console::Text bottom = frameText(200, n, 205, 188);

  // Re-writes the cell under the cursor in the shadow colour, keeping its character.
  auto shade = [&](float row, float col, bool endLine) {
    // The row and column only choose the cell to read; printing happens at the cursor, so the
    // caller must have brought it to that same cell.
    con.printText(charText(con.readCell(roundToInt(row), roundToInt(col))), endLine);
  };

  con.setColor(roundToInt(p.fg), roundToInt(p.bg));
  con.locate(roundToInt(p.y1), roundToInt(p.x1));
  con.printText(top, true);

  for (float r = p.y1 + 1; r <= p.y2 - 1; r += 1) {
    con.setColor(roundToInt(p.fg), roundToInt(p.bg));
    con.locate(roundToInt(r), roundToInt(p.x1));
    con.printText(middle, false);
    if (p.shadow) {
      con.setColor(kShadowFg, kShadowBg);
      // The cursor already stands at x2 + 1, where the middle piece ended.
      shade(r, p.x2 + 1, false);
      shade(r, p.x2 + 2, true);
    }
  }

  con.setColor(roundToInt(p.fg), roundToInt(p.bg));
  con.locate(roundToInt(p.y2), roundToInt(p.x1));
  con.printText(bottom, false);

  if (p.shadow) {
    con.setColor(kShadowFg, kShadowBg);
    shade(p.y2, p.x2 + 1, false);
    shade(p.y2, p.x2 + 2, false);
    con.locate(roundToInt(p.y2 + 1), roundToInt(p.x1 + 2));
    // The shadow's lowest row starts two columns in: for 13 to 69 it covers columns 15 to 71.
    for (float c = p.x1 + 2; c <= p.x2 + 2; c += 1) shade(p.y2 + 1, c, false);
  }
}

}  // namespace intro

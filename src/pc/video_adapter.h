#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <optional>
#include <vector>

#include "pc/display_class.h"
#include "pc/hardware_mode.h"
#include "pc/screen_observer.h"

namespace pc {

// One text cell: a code page 437 character and its attribute byte
// (bits 0-3 foreground, 4-6 background, 7 blink).
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

// The stand-in video adapter: hardware mode, pages of 80 x 25 cells, border colour and
// hardware cursor. It knows nothing of how its screen is shown; observers do that.
class VideoAdapter {
 public:
  using Page = std::array<Cell, kRows * kColumns>;

  explicit VideoAdapter(DisplayClass displayClass);

  DisplayClass displayClass() const { return displayClass_; }

  HardwareMode hardwareMode() const { return hardwareMode_; }
  // Switches to another hardware mode: every page blank (spaces in attribute 7), pages 0,
  // border 0, cursor hidden at row 1, column 1.
  void setHardwareMode(HardwareMode mode);
  bool isTextMode() const { return pc::isTextMode(hardwareMode_); }
  // Pixel size of the graphics mode in force; nothing in a text mode.
  std::optional<PixelSize> graphicsResolution() const { return modeFacts(hardwareMode_).graphics; }

  int activePage() const { return activePage_; }
  int visualPage() const { return visualPage_; }
  // Pages must be below the mode's pageCount(); the caller checks.
  void setPages(int activePage, int visualPage);

  // Cells of the active page, row and column from 1.
  Cell cell(int row, int col) const;
  void setCell(int row, int col, Cell cell);
  // Rows firstRow+1..lastRow move up one; lastRow becomes spaces in fillAttr.
  void scrollUp(int firstRow, int lastRow, std::uint8_t fillAttr);
  // Every cell of the active page becomes `cell`.
  void fill(Cell cell);

  // Cells of the page being shown, for views.
  Cell visibleCell(int row, int col) const;
  const Page& visiblePage() const { return pages_[visualPage_]; }

  int border() const { return border_; }
  void setBorder(int colour);

  int cursorRow() const { return cursorRow_; }
  int cursorCol() const { return cursorCol_; }
  bool cursorVisible() const { return cursorVisible_; }
  void setCursorPosition(int row, int col);

  void bell();

  void addObserver(ScreenObserver* observer);
  void removeObserver(ScreenObserver* observer);

 private:
  static constexpr int kMaxPages = 8;
  static int index(int row, int col) {
    // Callers check positions; a position out of range would write into a neighbouring row or page.
    assert(row >= 1 && row <= kRows && col >= 1 && col <= kColumns);
    return (row - 1) * kColumns + (col - 1);
  }
  bool activeIsVisible() const { return activePage_ == visualPage_; }
  void notifyScreen();

  DisplayClass displayClass_;
  HardwareMode hardwareMode_;
  std::array<Page, kMaxPages> pages_{};
  int activePage_ = 0;
  int visualPage_ = 0;
  int border_ = 0;
  int cursorRow_ = 1;
  int cursorCol_ = 1;
  bool cursorVisible_ = true;
  std::vector<ScreenObserver*> observers_;
};

}  // namespace pc

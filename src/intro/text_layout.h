#pragma once

namespace intro {

// Where the intro shows the lines of its text: line k (1-16) from column 16 of row 3 + k,
// inside a panel that has room for 53 columns from there. The text table stores one line
// more, the 17th, which is read but never shown.
inline constexpr int kShownLines = 16;
inline constexpr int kStoredLines = 17;
inline constexpr int kTextColumn = 16;
inline constexpr int kTextColumns = 53;

constexpr int textRow(int line) {
  return 3 + line;
}

}  // namespace intro

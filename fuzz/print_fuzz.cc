// The text console from any start: bytes choose the cursor, the colours and a pending wrap,
// then a stream of prints, moves and colour changes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "screen_bounds_check.h"
#include "support/test_pc.h"

namespace {

using fuzzing::require;

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ == size_; }
  std::uint8_t byte() { return empty() ? 0 : data_[pos_++]; }
  std::string_view text(std::size_t n) {
    n = std::min(n, size_ - pos_);
    const std::string_view t(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return t;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Short texts mostly; now and then one of many lines.
std::size_t textLength(std::uint8_t b) {
  return b < 200 ? b : (b - 199u) * 40u;
}

bool hasControlCode(std::string_view text) {
  for (char c : text) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b == 7 || (b >= 9 && b <= 13) || (b >= 28 && b <= 31)) return true;
  }
  return false;
}

// Printed characters go where the cursor was: the last one sits just before the cursor,
// or under it when the wrap is pending.
void checkLastCharacter(const console::TextConsole& con, const pc::VideoAdapter& video,
                        std::string_view text) {
  int row = con.cursorRow();
  int col = con.cursorCol();
  if (!con.wrapPending()) {
    if (col > 1) {
      --col;
    } else {
      require(row > 1, "a printed character left the cursor at the top left");
      --row;
      col = pc::kColumns;
    }
  }
  const pc::Cell cell = video.cell(row, col);
  require(cell.ch == static_cast<std::uint8_t>(text.back()) && cell.attr == con.attribute(),
          "the last printed character is not just before the cursor");
}

void print(testing_support::TestPc& pc, std::string_view text, bool endLine) {
  auto& con = pc.runtime.console;
  con.printText(text, endLine);
  fuzzing::checkConsole(con, pc.machine.video);
  if (endLine) {
    require(con.cursorCol() == 1 && !con.wrapPending(), "a line end left the cursor mid-line");
  } else if (!text.empty() && !hasControlCode(text)) {
    checkLastCharacter(con, pc.machine.video, text);
  }
}

void setUp(testing_support::TestPc& pc, Input& in) {
  auto& con = pc.runtime.console;
  const int row = in.byte() % pc::kRows + 1;
  const int col = in.byte() % pc::kColumns + 1;
  const int fg = in.byte() % 32;
  const int bg = in.byte() % 16;
  const int start = in.byte() % 3;
  con.setColor(fg, bg);
  if (start == 0) {
    con.locate(row, col);
  } else {
    // The last cell of row 24 or 25 leaves the wrap pending.
    con.locate(start == 1 ? 24 : 25, pc::kColumns);
    print(pc, "x", false);
    require(con.wrapPending(), "no wrap pending after the last column of the last rows");
  }
  fuzzing::checkConsole(con, pc.machine.video);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  testing_support::TestPc pc;
  auto& con = pc.runtime.console;
  fuzzing::ScreenBoundsCheck check(pc.runtime);
  Input in(data, size);
  setUp(pc, in);
  while (!in.empty()) {
    const std::uint8_t op = in.byte();
    switch (op % 4) {
      case 0:
      case 1:
        print(pc, in.text(textLength(in.byte())), op % 4 == 1);
        break;
      case 2: {
        const int row = in.byte() % pc::kRows + 1;
        con.locate(row, in.byte() % pc::kColumns + 1);
        break;
      }
      default: {
        const int fg = in.byte() % 32;
        con.setColor(fg, in.byte() % 16);
        break;
      }
    }
    fuzzing::checkConsole(con, pc.machine.video);
  }
  return 0;
}

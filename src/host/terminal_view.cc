#include "host/terminal_view.h"

#include <algorithm>
#include <string_view>

#include "pc/code_page_437.h"
#include "render/mono_attribute.h"

namespace host {

namespace {

// Autowrap off, so writing the last column never wraps or scrolls; cursor hidden.
constexpr std::string_view kViewModes = "\x1b[?7l\x1b[?25l";
constexpr std::string_view kClear = "\x1b[0m\x1b[2J";
// Writing through a gap of cells costs their glyphs; a move forward costs this much.
constexpr int kLongestGap = 3;

void addParam(std::string& params, std::string_view part) {
  if (!params.empty()) params += ';';
  params += part;
}

std::string cursorForward(int n) {
  return n == 1 ? "\x1b[C" : "\x1b[" + std::to_string(n) + "C";
}

std::string cursorPosition(int row, int col) {
  if (col == 0) return row == 0 ? "\x1b[H" : "\x1b[" + std::to_string(row + 1) + "H";
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

bool isPcCell(int row, int col) {
  return row < pc::kRows && col < pc::kColumns;
}

}  // namespace

TerminalView::TerminalView(OutputSink& sink, ColourDepth depth, int rows, int columns)
    : sink_(sink),
      depth_(depth),
      rows_(std::max(rows, 0)),
      columns_(std::max(columns, 0)),
      shadow_(static_cast<std::size_t>(rows_ * columns_)),
      dirty_(pc::kRows * pc::kColumns, false) {}

void TerminalView::paintAll(const pc::VideoAdapter& video) {
  out_ += kViewModes;
  if (painted_) {
    forgetTerminal();
  } else {
    // A cleared terminal shows spaces in its default colours everywhere.
    out_ += kClear;
    std::fill(shadow_.begin(), shadow_.end(), Shown{' ', Style{}, true});
    style_ = Style{};
    styleKnown_ = true;
    cursorRow_ = -1;
    painted_ = true;
  }
  markAllDirty();
  update(video);
  flush();
}

void TerminalView::resize(const pc::VideoAdapter& video, int rows, int columns) {
  rows_ = std::max(rows, 0);
  columns_ = std::max(columns, 0);
  shadow_.assign(static_cast<std::size_t>(rows_ * columns_), Shown{});
  painted_ = true;
  out_ += kViewModes;
  forgetTerminal();
  markAllDirty();
  update(video);
  flush();
}

void TerminalView::cellChanged(const pc::VideoAdapter&, int row, int col) {
  dirty_[static_cast<std::size_t>((row - 1) * pc::kColumns + (col - 1))] = true;
  dirtyRows_[static_cast<std::size_t>(row - 1)] = true;
  anyDirty_ = true;
}

void TerminalView::screenChanged(const pc::VideoAdapter&) {
  std::fill(dirty_.begin(), dirty_.end(), true);
  dirtyRows_.fill(true);
  anyDirty_ = true;
}

void TerminalView::borderChanged(const pc::VideoAdapter&) {
  borderDirty_ = true;
  anyDirty_ = true;
}

void TerminalView::callEnded(const pc::VideoAdapter& video) {
  update(video);
  flush();
}

bool TerminalView::monochrome(const pc::VideoAdapter& video) const {
  return depth_ == ColourDepth::Monochrome || pc::isMonochrome(video.displayClass());
}

TerminalView::Shown TerminalView::wanted(const pc::VideoAdapter& video, int row, int col) const {
  const bool mono = monochrome(video);
  if (!isPcCell(row, col)) {
    // A monochrome monitor shows no border; a colour one the border colour.
    return mono ? Shown{' ', Style{}, true}
                : Shown{' ', Style{.fg = 7, .bg = video.border() & 15}, true};
  }
  const pc::Cell cell = video.visiblePage()[static_cast<std::size_t>(row * pc::kColumns + col)];
  const std::uint8_t ch = cell.ch == 0 ? ' ' : cell.ch;
  if (!mono) {
    return Shown{
        ch, Style{.fg = cell.attr & 15, .bg = (cell.attr >> 4) & 7, .blink = cell.attr >= 0x80},
        true};
  }
  const render::MonoStyle monoStyle = render::decodeMonoAttribute(cell.attr);
  if (monoStyle.hidden) return Shown{' ', Style{}, true};
  return Shown{ch,
               Style{.bold = monoStyle.bright,
                     .underline = monoStyle.underline,
                     .blink = monoStyle.blink,
                     .reverse = monoStyle.reverse},
               true};
}

void TerminalView::forgetTerminal() {
  std::fill(shadow_.begin(), shadow_.end(), Shown{});
  cursorRow_ = -1;
  styleKnown_ = false;
}

void TerminalView::markAllDirty() {
  std::fill(dirty_.begin(), dirty_.end(), true);
  dirtyRows_.fill(true);
  borderDirty_ = true;
  anyDirty_ = true;
}

void TerminalView::update(const pc::VideoAdapter& video) {
  if (!anyDirty_) return;
  for (int row = 0; row < rows_; ++row) {
    if (row < pc::kRows && !dirtyRows_[static_cast<std::size_t>(row)] && !borderDirty_) continue;
    for (int col = 0; col < columns_; ++col) {
      const bool dirty = isPcCell(row, col)
                             ? dirty_[static_cast<std::size_t>(row * pc::kColumns + col)]
                             : borderDirty_;
      if (dirty) updateCell(video, row, col);
    }
  }
  std::fill(dirty_.begin(), dirty_.end(), false);
  dirtyRows_.fill(false);
  borderDirty_ = false;
  anyDirty_ = false;
}

void TerminalView::updateCell(const pc::VideoAdapter& video, int row, int col) {
  const Shown want = wanted(video, row, col);
  Shown& now = shown(row, col);
  if (now == want) return;
  moveTo(row, col);
  setStyle(want.style);
  out_ += pc::glyphUtf8(want.ch);
  now = want;
  // Autowrap is off: after the last column the cursor stays put, so count it as unknown.
  cursorCol_ = col + 1;
  if (cursorCol_ >= columns_) cursorRow_ = -1;
}

void TerminalView::moveTo(int row, int col) {
  if (cursorRow_ == row && cursorCol_ == col) return;
  if (cursorRow_ == row && col > cursorCol_) {
    if (!writeThroughGap(row, col)) out_ += cursorForward(col - cursorCol_);
  } else {
    out_ += cursorPosition(row, col);
  }
  cursorRow_ = row;
  cursorCol_ = col;
}

// Rewrites the cells between the cursor and `col` as the terminal already shows them, when
// that is shorter than a move and needs no change of style.
bool TerminalView::writeThroughGap(int row, int col) {
  if (col - cursorCol_ > kLongestGap || !styleKnown_) return false;
  std::string glyphs;
  for (int c = cursorCol_; c < col; ++c) {
    const Shown& cell = shown(row, c);
    if (!cell.known || !(cell.style == style_)) return false;
    glyphs += pc::glyphUtf8(cell.ch);
  }
  if (glyphs.size() > cursorForward(col - cursorCol_).size()) return false;
  out_ += glyphs;
  return true;
}

void TerminalView::setStyle(const Style& style) {
  if (styleKnown_ && style_ == style) return;
  std::string params = "0";
  const std::string all = styleParams(style);
  if (!all.empty()) params += ";" + all;
  if (styleKnown_) {
    const std::string changed = changedParams(style_, style);
    if (changed.size() <= params.size()) params = changed;
  }
  out_ += "\x1b[" + params + "m";
  style_ = style;
  styleKnown_ = true;
}

// The parameters that set `style` on top of a reset.
std::string TerminalView::styleParams(const Style& style) const {
  std::string params;
  if (style.bold) addParam(params, "1");
  if (style.underline) addParam(params, "4");
  if (style.blink) addParam(params, "5");
  if (style.reverse) addParam(params, "7");
  if (style.fg >= 0) addParam(params, colourParams(depth_, style.fg, false));
  if (style.bg >= 0) addParam(params, colourParams(depth_, style.bg, true));
  return params;
}

// The parameters that change only what differs between the two styles.
std::string TerminalView::changedParams(const Style& from, const Style& to) const {
  std::string params;
  if (from.bold != to.bold) addParam(params, to.bold ? "1" : "22");
  if (from.underline != to.underline) addParam(params, to.underline ? "4" : "24");
  if (from.blink != to.blink) addParam(params, to.blink ? "5" : "25");
  if (from.reverse != to.reverse) addParam(params, to.reverse ? "7" : "27");
  if (from.fg != to.fg) addParam(params, to.fg < 0 ? "39" : colourParams(depth_, to.fg, false));
  if (from.bg != to.bg) addParam(params, to.bg < 0 ? "49" : colourParams(depth_, to.bg, true));
  return params;
}

void TerminalView::flush() {
  if (out_.empty()) return;
  sink_.write(out_);
  out_.clear();
}

}  // namespace host

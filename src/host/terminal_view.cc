#include "host/terminal_view.h"

#include <algorithm>
#include <string_view>

#include "host/terminal_codes.h"
#include "render/mono_attribute.h"

namespace host {

namespace {

// Writing through a gap of cells costs their glyphs; a move forward costs this much.
constexpr int kLongestGap = 3;

void addParam(std::string& params, std::string_view part) {
  if (!params.empty()) params += ';';
  params += part;
}

// The attributes a style switches, each with its SGR codes.
struct AttributeSwitch {
  bool TerminalView::Style::*member;
  codes::Switch codes;
};
constexpr AttributeSwitch kAttributes[] = {
    {&TerminalView::Style::bold, codes::kBold},
    {&TerminalView::Style::underline, codes::kUnderline},
    {&TerminalView::Style::blink, codes::kBlink},
    {&TerminalView::Style::reverse, codes::kReverse},
};

bool isPcCell(int row, int col) {
  return row < pc::kRows && col < pc::kColumns;
}

}  // namespace

TerminalView::TerminalView(OutputSink& sink, ColourDepth depth, int rows, int columns,
                           GlyphSet glyphs, bool boldBrightens)
    : sink_(sink),
      depth_(depth),
      glyphs_(std::move(glyphs)),
      boldBrightens_(boldBrightens),
      rows_(std::max(rows, 0)),
      columns_(std::max(columns, 0)),
      shadow_(static_cast<std::size_t>(rows_ * columns_)),
      dirty_(pc::kRows * pc::kColumns, false) {}

// Autowrap off, so writing the last column never wraps or scrolls; cursor hidden.
void TerminalView::paintAll(const pc::VideoAdapter& video) {
  out_ += codes::kAutowrapOff;
  out_ += codes::kHideCursor;
  if (painted_) {
    forgetTerminal();
  } else {
    // A cleared terminal shows spaces in its default colours everywhere.
    out_ += codes::kResetStyle;
    out_ += codes::kClearScreen;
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
  out_ += codes::kAutowrapOff;
  out_ += codes::kHideCursor;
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
                : Shown{' ', inDepth(Style{.fg = 7, .bg = video.border() & 15}), true};
  }
  const pc::Cell cell = video.visiblePage()[static_cast<std::size_t>(row * pc::kColumns + col)];
  const std::uint8_t ch = cell.ch == 0 ? ' ' : cell.ch;
  if (!mono) {
    return Shown{ch,
                 inDepth(Style{
                     .fg = cell.attr & 15, .bg = (cell.attr >> 4) & 7, .blink = cell.attr >= 0x80}),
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

// Eight colours have no bright ones: a bright foreground becomes bold, where that
// brightens, and its dark colour.
TerminalView::Style TerminalView::inDepth(Style style) const {
  if (depth_ != ColourDepth::Colours8) return style;
  style.bold = boldBrightens_ && style.fg >= 8;
  style.fg &= 7;
  style.bg &= 7;
  return style;
}

void TerminalView::forgetTerminal() {
  std::fill(shadow_.begin(), shadow_.end(), Shown{});
  cursorRow_ = -1;
  styleKnown_ = false;
  inLineDrawing_.reset();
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
  writeGlyph(want.ch);
  now = want;
  // Autowrap is off: after the last column the cursor stays put, so count it as unknown.
  cursorCol_ = col + 1;
  if (cursorCol_ >= columns_) cursorRow_ = -1;
}

void TerminalView::moveTo(int row, int col) {
  if (cursorRow_ == row && cursorCol_ == col) return;
  if (cursorRow_ == row && col > cursorCol_) {
    if (!writeThroughGap(row, col)) out_ += codes::cursorForward(col - cursorCol_);
  } else {
    out_ += codes::cursorPosition(row, col);
  }
  cursorRow_ = row;
  cursorCol_ = col;
}

// Rewrites the cells between the cursor and `col` as the terminal already shows them, when
// that is shorter than a move and needs no change of style or character set.
bool TerminalView::writeThroughGap(int row, int col) {
  if (col - cursorCol_ > kLongestGap || !styleKnown_ || !inLineDrawing_) return false;
  std::string glyphs;
  for (int c = cursorCol_; c < col; ++c) {
    const Shown& cell = shown(row, c);
    if (!cell.known || !(cell.style == style_)) return false;
    const GlyphSet::Glyph glyph = glyphs_.glyph(cell.ch);
    if (glyph.lineDrawing != *inLineDrawing_) return false;
    glyphs += glyph.bytes;
  }
  if (glyphs.size() > codes::cursorForward(col - cursorCol_).size()) return false;
  out_ += glyphs;
  return true;
}

// A terminal with a line-drawing set is shifted into it and out again only where the glyph
// needs it.
void TerminalView::writeGlyph(std::uint8_t code) {
  const GlyphSet::Glyph glyph = glyphs_.glyph(code);
  if (!glyphs_.enterLineDrawing().empty() && inLineDrawing_ != glyph.lineDrawing) {
    out_ += glyph.lineDrawing ? glyphs_.enterLineDrawing() : glyphs_.exitLineDrawing();
  }
  inLineDrawing_ = glyph.lineDrawing;
  out_ += glyph.bytes;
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
  out_ += codes::selectGraphics(params);
  style_ = style;
  styleKnown_ = true;
}

// The parameters that set `style` on top of a reset.
std::string TerminalView::styleParams(const Style& style) const {
  std::string params;
  for (const AttributeSwitch& a : kAttributes) {
    if (style.*a.member) addParam(params, a.codes.on);
  }
  if (style.fg >= 0) addParam(params, colourParams(depth_, style.fg, false));
  if (style.bg >= 0) addParam(params, colourParams(depth_, style.bg, true));
  return params;
}

// The parameters that change only what differs between the two styles.
std::string TerminalView::changedParams(const Style& from, const Style& to) const {
  std::string params;
  for (const AttributeSwitch& a : kAttributes) {
    if (from.*a.member != to.*a.member) addParam(params, to.*a.member ? a.codes.on : a.codes.off);
  }
  if (from.fg != to.fg) {
    addParam(params, to.fg < 0 ? codes::kDefaultForeground : colourParams(depth_, to.fg, false));
  }
  if (from.bg != to.bg) {
    addParam(params, to.bg < 0 ? codes::kDefaultBackground : colourParams(depth_, to.bg, true));
  }
  return params;
}

void TerminalView::flush() {
  if (out_.empty()) return;
  sink_.write(out_);
  out_.clear();
}

}  // namespace host

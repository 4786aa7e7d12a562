#include "host/draw/escape_writer.h"

#include <array>
#include <vector>

#include "pc/video_adapter.h"

namespace host {

namespace {

// Writing through a gap of cells costs their glyphs; longer gaps are always moved over.
constexpr int kLongestGap = 3;

using Attribute = TerminalCodes::Attribute;

// The attributes a style switches, each with its member.
struct AttributeMember {
  Attribute attribute;
  bool TerminalStyle::*member;
};
constexpr std::array<AttributeMember, 4> kAttributes{{
    {Attribute::Bold, &TerminalStyle::bold},
    {Attribute::Underline, &TerminalStyle::underline},
    {Attribute::Blink, &TerminalStyle::blink},
    {Attribute::Reverse, &TerminalStyle::reverse},
}};

// The sequences one after the other, neighbouring SGR sequences joined into one.
std::string joinSequences(const std::vector<std::string>& pieces) {
  std::string out;
  std::string params;
  bool inSgr = false;
  auto endSgr = [&] {
    if (inSgr) out += selectGraphics(params);
    params.clear();
    inSgr = false;
  };
  for (const std::string& piece : pieces) {
    const std::optional<std::string_view> sgr = sgrParameters(piece);
    if (!sgr) {
      endSgr();
      out += piece;
      continue;
    }
    if (inSgr) params += ';';
    // An empty parameter list means 0, which a joined list must say.
    params += sgr->empty() ? std::string_view("0") : *sgr;
    inSgr = true;
  }
  endSgr();
  return out;
}

// The shortest of the candidate moves; an empty one is not available.
const std::string* shortest(const std::vector<std::string>& candidates) {
  const std::string* best = nullptr;
  for (const std::string& move : candidates) {
    if (move.empty()) continue;
    if (best == nullptr || move.size() < best->size()) best = &move;
  }
  return best;
}

}  // namespace

EscapeWriter::EscapeWriter(TerminalCodes codes, GlyphSet glyphs, int columns)
    : codes_(std::move(codes)), glyphs_(std::move(glyphs)), columns_(columns) {}

void EscapeWriter::forget() {
  cursorRow_ = -1;
  style_.reset();
  inLineDrawing_.reset();
}

void EscapeWriter::takeTerminal() {
  put(codes_.autowrapOff());
  put(codes_.hideCursor());
}

void EscapeWriter::clearScreen() {
  put(codes_.resetStyle());
  put(codes_.clear());
  style_ = TerminalStyle{};
  if (!sgrParameters(codes_.resetStyle())) inLineDrawing_.reset();
  if (codes_.clearHomes()) {
    cursorRow_ = 0;
    cursorCol_ = 0;
  }
}

// The glyphs of the cells between the cursor and `col` as the terminal already shows them,
// when they can be written again in the current style and character set; empty otherwise.
std::string EscapeWriter::gapGlyphs(int col, std::span<const TerminalCell> shownRow) const {
  if (col - cursorCol_ > kLongestGap || !style_ || !inLineDrawing_) return {};
  if (static_cast<std::size_t>(col) > shownRow.size()) return {};
  std::string glyphs;
  for (int c = cursorCol_; c < col; ++c) {
    const TerminalCell& cell = shownRow[static_cast<std::size_t>(c)];
    if (!cell.known || !(cell.style == *style_)) return {};
    const GlyphSet::Glyph glyph = glyphs_.glyph(cell.ch);
    if (glyph.lineDrawing != *inLineDrawing_) return {};
    glyphs += glyph.bytes;
  }
  return glyphs;
}

void EscapeWriter::moveTo(int row, int col, std::span<const TerminalCell> shownRow) {
  if (cursorRow_ == row && cursorCol_ == col) return;
  std::vector<std::string> candidates;
  if (cursorRow_ == row) {
    if (col > cursorCol_) {
      candidates.push_back(gapGlyphs(col, shownRow));
      candidates.push_back(codes_.forward(col - cursorCol_));
    } else {
      candidates.push_back(codes_.back(cursorCol_ - col));
      const std::string_view home = codes_.carriageReturn();
      if (!home.empty()) {
        candidates.push_back(col == 0 ? std::string(home)
                                      : std::string(home) + codes_.forward(col));
      }
    }
    candidates.push_back(codes_.toColumn(col));
  }
  candidates.push_back(codes_.cursorTo(row, col));
  if (const std::string* move = shortest(candidates)) put(*move);
  cursorRow_ = row;
  cursorCol_ = col;
}

// The parts that change only what differs between the two styles; nothing when the type
// cannot turn one of them off on its own. An attribute the type does not have is never
// shown, so it needs no switch.
std::optional<std::string> EscapeWriter::styleChange(const TerminalStyle& from,
                                                     const TerminalStyle& to) const {
  std::vector<std::string> pieces;
  for (const AttributeMember& a : kAttributes) {
    if (from.*a.member == to.*a.member) continue;
    const std::string_view on = codes_.attributeOn(a.attribute);
    if (on.empty()) continue;
    const std::string_view code = to.*a.member ? on : codes_.attributeOff(a.attribute);
    if (code.empty()) return std::nullopt;
    pieces.emplace_back(code);
  }
  for (const bool background : {false, true}) {
    const TerminalColour& was = background ? from.bg : from.fg;
    const TerminalColour& now = background ? to.bg : to.fg;
    if (was == now) continue;
    std::string code = codes_.colour(now, background);
    if (code.empty()) return std::nullopt;
    pieces.push_back(std::move(code));
  }
  return joinSequences(pieces);
}

// A reset, then what `to` has on top of it.
std::string EscapeWriter::styleFromReset(const TerminalStyle& to) const {
  std::vector<std::string> pieces{std::string(codes_.resetStyle())};
  for (const AttributeMember& a : kAttributes) {
    if (to.*a.member) pieces.emplace_back(codes_.attributeOn(a.attribute));
  }
  if (to.fg.kind != TerminalColour::Kind::Default) pieces.push_back(codes_.colour(to.fg, false));
  if (to.bg.kind != TerminalColour::Kind::Default) pieces.push_back(codes_.colour(to.bg, true));
  return joinSequences(pieces);
}

void EscapeWriter::setStyle(const TerminalStyle& style) {
  if (style_ == style) return;
  std::string bytes = styleFromReset(style);
  bool reset = true;
  if (style_) {
    std::optional<std::string> changed = styleChange(*style_, style);
    if (changed && changed->size() <= bytes.size()) {
      bytes = std::move(*changed);
      reset = false;
    }
  }
  put(bytes);
  style_ = style;
  // A reset that is more than SGR (some types' sgr0 also shifts character sets) leaves the
  // set unknown.
  if (reset && !sgrParameters(codes_.resetStyle())) inLineDrawing_.reset();
}

// A terminal with a line-drawing set is shifted into it and out again only where the glyph
// needs it.
void EscapeWriter::writeGlyph(std::uint8_t code) {
  const GlyphSet::Glyph glyph = glyphs_.glyph(code);
  if (!glyphs_.enterLineDrawing().empty() && inLineDrawing_ != glyph.lineDrawing) {
    put(glyph.lineDrawing ? glyphs_.enterLineDrawing() : glyphs_.exitLineDrawing());
  }
  inLineDrawing_ = glyph.lineDrawing;
  put(glyph.bytes);
  if (!cursorKnown()) return;
  ++cursorCol_;
  // Autowrap is off: after the last column the cursor stays put on some terminals and not
  // on others; the 80th is the last of a window that has shrunk to the screen's width
  // unseen. Either way it counts as unknown.
  if (cursorCol_ >= columns_ || cursorCol_ == pc::kColumns) cursorRow_ = -1;
}

// An erase shows blanks without attributes; only a type whose erase takes the background
// colour shows them in the cell's colours.
bool EscapeWriter::erases(const TerminalCell& cell) const {
  const TerminalStyle& s = cell.style;
  return cell.ch == ' ' && codes_.erasesInBackground() && !s.bold && !s.underline && !s.blink &&
         !s.reverse;
}

// `count` glyphs from the cursor on: the repeat where the type has one and the glyph is a
// plain character, otherwise each.
void EscapeWriter::fillGlyphs(const TerminalCell& cell, int count) {
  if (count <= 0) return;
  writeGlyph(cell.ch);
  const GlyphSet::Glyph glyph = glyphs_.glyph(cell.ch);
  const bool plain = glyph.bytes.size() == 1 && glyph.bytes[0] >= 0x20 && glyph.bytes[0] < 0x7f;
  const std::string repeat =
      plain && count > 2 ? codes_.repeatGlyph(glyph.bytes[0], count - 1) : std::string();
  if (!repeat.empty()) {
    put(repeat);
  } else {
    for (int i = 1; i < count; ++i) writeGlyph(cell.ch);
  }
  // The last column was written: where the cursor stands is not relied on.
  cursorRow_ = -1;
}

void EscapeWriter::fillToLineEnd(int row, int col, const TerminalCell& cell) {
  if (col >= columns_) return;
  moveTo(row, col, {});
  setStyle(cell.style);
  if (erases(cell) && !codes_.eraseToLineEnd().empty()) {
    put(codes_.eraseToLineEnd());
    return;
  }
  fillGlyphs(cell, columns_ - col);
}

void EscapeWriter::fillRowsFrom(int row, int rows, const TerminalCell& cell,
                                const std::function<void()>& drain) {
  if (row >= rows) return;
  if (erases(cell) && !codes_.eraseBelow().empty()) {
    moveTo(row, 0, {});
    setStyle(cell.style);
    put(codes_.eraseBelow());
    return;
  }
  for (int r = row; r < rows; ++r) {
    fillToLineEnd(r, 0, cell);
    if (pending() >= kDrainBytes) drain();
  }
}

void EscapeWriter::put(std::string_view bytes) {
  out_ += bytes;
}

std::string EscapeWriter::take() {
  std::string bytes;
  bytes.swap(out_);
  return bytes;
}

}  // namespace host

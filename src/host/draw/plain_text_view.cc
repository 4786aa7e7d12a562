#include "host/draw/plain_text_view.h"

#include <utility>

namespace host {

using Sections = intro::ReadingSections;

PlainTextView::PlainTextView(OutputSink& sink, GlyphSet glyphs)
    : sink_(sink), glyphs_(std::move(glyphs)) {}

void PlainTextView::pauseBegins(const pc::VideoAdapter& video, int) {
  copy_.see(video.visiblePage());
  std::string lines;
  for (; written_ < Sections::kCount && isOver(written_); ++written_) {
    for (const std::string& line : copy_.sections().lines[static_cast<std::size_t>(written_)])
      lines += inGlyphs(line) + "\n";
  }
  if (!lines.empty()) sink_.write(lines);
}

// A section is over, and its lines final, once a section after it shows (the footer, which
// stands from the first screen, aside); one written in a single call, all but the text, as
// soon as it shows.
bool PlainTextView::isOver(int section) const {
  const auto& lines = copy_.sections().lines;
  for (int later = section + 1; later < Sections::kFooter; ++later) {
    if (!lines[static_cast<std::size_t>(later)].empty()) return true;
  }
  if (section == Sections::kText) return false;
  if (section == Sections::kFooter) return !lines[Sections::kFooter].empty();
  return !lines[static_cast<std::size_t>(section)].empty();
}

std::string PlainTextView::inGlyphs(const std::string& codes) const {
  std::string text;
  for (const char code : codes) {
    text +=
        code == ' ' ? std::string_view(" ") : glyphs_.glyph(static_cast<std::uint8_t>(code)).bytes;
  }
  return text;
}

}  // namespace host

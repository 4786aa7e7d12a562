#pragma once

#include <array>
#include <cstdint>

#include "console/run_observer.h"
#include "host/glyph_set.h"
#include "host/output_sink.h"
#include "pc/video_adapter.h"

namespace host {

// The intro's words as plain lines, for a terminal that cannot move the cursor (or when
// plain text is asked for): each time the screen comes to stand still, the text that
// appeared on it since it last stood still, row by row from the top, one line a row. A
// row's text is split by the screen's furniture (frames, rules, shades, blocks); the pieces
// in which a character changed are its new text, each trimmed of blanks, joined by one
// space. Nothing but those words and line ends is written: no escape sequence, no control
// byte. Glyphs come from `glyphs` (UTF-8 or ASCII, as the locale's character set allows).
class PlainTextView : public console::RunObserver {
 public:
  PlainTextView(OutputSink& sink, GlyphSet glyphs);

  void pauseBegins(const pc::VideoAdapter& video, int ticks) override;

 private:
  std::string newWords(const pc::VideoAdapter::Page& cells, int row) const;
  std::string pieceText(const pc::VideoAdapter::Page& cells, int row, int first, int last) const;

  OutputSink& sink_;
  GlyphSet glyphs_;
  // The character codes of the screen that last stood still; blank at the start.
  std::array<std::uint8_t, pc::kRows * pc::kColumns> stood_{};
};

}  // namespace host

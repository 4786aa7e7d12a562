#pragma once

#include "console/run_observer.h"
#include "host/draw/glyph_set.h"
#include "host/posix/output_sink.h"
#include "intro/reading_copy.h"

namespace host {

// The intro's words as plain lines, for a terminal that cannot move the cursor (or when
// plain text is asked for), in reading order, each line once: the title bar, the intro
// text's lines whole, the maker's notice, the copy warning, the footer (ReadingCopy). A
// section is written at the pause in which the screen first shows it, once the sections
// before it are written; the text waits for the end of its reveal (pairs of lines from the
// outside in), which the next section's appearance marks, so that its lines come in their
// own order. Nothing but those words and line ends is written: no escape sequence, no
// control byte. Glyphs come from `glyphs` (UTF-8 or ASCII, as the locale's character set
// allows).
class PlainTextView : public console::RunObserver {
 public:
  PlainTextView(OutputSink& sink, GlyphSet glyphs);

  void pauseBegins(const pc::VideoAdapter& video, int ticks) override;

 private:
  bool isOver(int section) const;
  std::string inGlyphs(const std::string& codes) const;

  OutputSink& sink_;
  GlyphSet glyphs_;
  intro::ReadingCopy copy_;
  // The sections written so far: all those before this one.
  int written_ = 0;
};

}  // namespace host

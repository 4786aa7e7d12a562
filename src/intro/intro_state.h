#pragma once

#include <array>

#include "console/runtime.h"
#include "console/text.h"
#include "intro/handover_block.h"
#include "intro/text_layout.h"

namespace intro {

// Entries 0-17; lines 1-17 of the intro text file go to entries 1-17 (text_layout.h).
class IntroTextTable {
 public:
  static constexpr int kEntries = kStoredLines + 1;

  explicit IntroTextTable(console::TextSpace& space) : space_(space) {}
  // Stores a text in entry k, in the run-time's text space (error 14 when it is full).
  void set(int k, console::Text text);
  const console::Text& entry(int k) const { return entries_.at(static_cast<std::size_t>(k)); }
  // The highest entry stored so far (0 for none): how far a load got.
  int stored() const { return stored_; }

 private:
  console::TextSpace& space_;
  std::array<console::Text, kEntries> entries_{};
  int stored_ = 0;
};

// The program-wide state the intro's phases share.
struct Intro {
  explicit Intro(console::Runtime& runtime, HandoverBlock start = {})
      : runtime(runtime), block(start), text(runtime.context.textSpace) {}

  console::Runtime& runtime;
  HandoverBlock block;
  IntroTextTable text;
};

}  // namespace intro

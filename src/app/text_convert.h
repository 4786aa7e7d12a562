#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// The refusals of one text, one line each; after the first few only their number. A line
// too long to read ends the text and is always named, last.
class Refusals {
 public:
  void add(std::size_t line, std::size_t column, const std::string& why);
  void stop(std::size_t line, std::size_t column, const std::string& why);
  bool any() const { return count_ > 0 || !stop_.empty(); }
  std::string text() const;

 private:
  static constexpr std::size_t kShown = 20;
  std::string text_;
  std::string stop_;
  std::size_t count_ = 0;
};

// Converts a UTF-8 text with Unix line ends into an intro text, piece by piece as it is
// read: code page 437, each line ending in a carriage return and a line feed (a last line
// without a line feed stays without). A tab stays a tab; a line already ending in CR LF is
// taken as it is. A character that has no code page 437 form or would act as a console
// control, and bytes that are not UTF-8, are refused by their line and column (in
// characters, from 1); a line longer than the intro reads is refused at its first
// character past that, and nothing after it is read. A character cut in two by the
// pieces, or a CR LF, is taken as one. Holds only a few bytes between pieces.
class TextConverter {
 public:
  // Converts `piece`, appending what it becomes to `out` (nothing once a refusal came).
  void feed(std::string_view piece, std::string* out);
  // The end of the text: what was held back is converted.
  void finish(std::string* out);
  // A line went on past what the intro reads: the rest need not be read.
  bool stopped() const { return stopped_; }
  const Refusals& refusals() const { return refusals_; }

 private:
  void convert(std::string_view bytes, bool last, std::string* out);
  void refuse(const std::string& why);

  std::string held_;  // the end of the last piece, until the next says what it is
  std::size_t line_ = 1;
  std::size_t column_ = 0;  // of the last character taken
  bool started_ = false;    // a byte of the text was taken
  bool skipping_ = false;   // after bytes that are not UTF-8: their continuation bytes
  bool stopped_ = false;
  Refusals refusals_;
};

// The whole text at once; nothing when anything is refused, `err` then naming each place
// as above, one a line.
std::optional<std::string> codePage437Text(std::string_view utf8, std::string* err);

}  // namespace app

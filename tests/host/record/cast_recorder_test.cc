/*
 * Checks that CastRecorder turns writes and scene starts into an asciicast file, and that
 * jsonString escapes the text for it. Tests that read a recording back start a recorder on a
 * temporary output, write while a virtual clock moves by whole ticks, call finish, and only then
 * parse the file. The parser here is separate from the recorder: readCast splits the lines,
 * parseEvent takes an event apart and decodeJsonString undoes its escapes. These throw on
 * malformed events, so a badly formed line fails the test instead of being skipped. The last tests
 * call jsonString directly.
 */
#include "host/record/cast_recorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "support/own_devices.h"
#include "support/temp_dir.h"
#include "support/temp_output.h"
#include "support/utf8.h"

namespace {

struct Event {
  double time;
  std::string data;
  char kind = 'o';  // 'o' output, 'm' a scene's marker
};

// The header stays raw text, searched by headerNumber and recordedTerm; the events keep the order
// of the file.
struct Cast {
  std::string header;
  std::vector<Event> events;
};

// Decodes the JSON string that starts at s[pos] (a quote), the way a JSON reader would.
std::string decodeJsonString(const std::string& s, std::size_t& pos) {
  if (s.at(pos) != '"') throw std::runtime_error("no string at " + std::to_string(pos));
  std::string out;
  // at throws when the closing quote never comes, so a truncated string is an error and not a read
  // past the end.
  for (++pos; s.at(pos) != '"'; ++pos) {
    const char c = s[pos];
    // JSON forbids bare control bytes inside a string, so one here means the recorder failed to
    // escape it.
    if (static_cast<unsigned char>(c) < 0x20) throw std::runtime_error("raw control byte");
    if (c != '\\') {
      out += c;
      continue;
    }
    const char e = s.at(++pos);
    if (e == 'u') {
      testing_support::appendUtf8(
          out, static_cast<char32_t>(std::stoul(s.substr(pos + 1, 4), nullptr, 16)));
      // Stops on the last of the four digits; the loop's own step then moves past it.
      pos += 4;
    } else if (e == '"' || e == '\\' || e == '/') {
      out += e;
    } else {
      // The two strings run in parallel: 'n' is at index 2 of the first, and the line feed at
      // index 2 of the second.
      const std::string from = "bfnrt", to = "\b\f\n\r\t";
      if (from.find(e) == std::string::npos) throw std::runtime_error("bad escape");
      out += to[from.find(e)];
    }
  }
  // Leaves pos just after the closing quote, where parseEvent expects the bracket.
  ++pos;
  return out;
}

Event parseEvent(const std::string& line) {
  std::size_t used = 0;
  if (line.empty() || line[0] != '[') throw std::runtime_error("not an event: " + line);
  // For [0.5, "o", "x"] the number uses 3 characters, so pos becomes 4, the comma. The 7
  // characters of the kind and its separators then bring pos to 11, the opening quote of the data.
  const double time = std::stod(line.substr(1), &used);
  std::size_t pos = 1 + used;
  const bool output = line.compare(pos, 7, ", \"o\", ") == 0;
  if (!output && line.compare(pos, 7, ", \"m\", ") != 0) {
    throw std::runtime_error("neither output nor a marker: " + line);
  }
  pos += 7;
  std::string data = decodeJsonString(line, pos);
  if (line.substr(pos) != "]") throw std::runtime_error("trailing text: " + line);
  return {time, data, output ? 'o' : 'm'};
}

// The first line is the header and each later one must be an event; even a blank line makes
// parseEvent throw.
Cast readCast(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  Cast cast;
  std::getline(in, cast.header);
  for (std::string line; std::getline(in, line);) cast.events.push_back(parseEvent(line));
  return cast;
}

// The whole number after "field": in the header, -1 when there is none.
long headerNumber(const std::string& header, const std::string& field) {
  // The key includes the colon and one space, so the lookup depends on the header being spaced
  // exactly that way.
  const std::string key = "\"" + field + "\": ";
  const auto at = header.find(key);
  if (at == std::string::npos) return -1;
  const auto digits = at + key.size();
  const auto end = header.find_first_not_of("0123456789", digits);
  // No digit right after the key, as with a quoted or negative value, counts as no number.
  if (end == digits) return -1;
  return std::stol(header.substr(digits, end - digits));
}

// The header's environment when it holds exactly TERM, its value; "(other)" otherwise.
std::string recordedTerm(const std::string& header) {
  const std::string key = R"("env": {"TERM": ")";
  const auto at = header.find(key);
  if (at == std::string::npos) return "(other)";
  const auto value = at + key.size();
  const auto quote = header.find('"', value);
  // The brace must follow the value's closing quote directly, so a second variable after TERM
  // gives "(other)".
  if (quote == std::string::npos || header.compare(quote, 2, "\"}") != 0) return "(other)";
  return header.substr(value, quote - value);
}

TEST(CastRecorder, WritesAnAsciicastHeaderForTheScreen) {
  testing_support::TempOutput out("a.cast");
  pc::VirtualClock clock;
  // The timestamp is in whole seconds of real time, not of the virtual clock, so it is checked
  // between two readings taken around the recording.
  const long before = static_cast<long>(std::time(nullptr));
  // The type the recorded bytes are written for, whatever the caller's terminal is.
  ::setenv("TERM", "vt52", 1);
  const auto recorder =
      host::CastRecorder::start(out.file(), clock, 25, 80, "xterm-16color", nullptr);
  ASSERT_TRUE(recorder->finish(nullptr));
  const long after = static_cast<long>(std::time(nullptr));

  const Cast cast = readCast(out.path());
  EXPECT_EQ(cast.header.front(), '{');
  EXPECT_EQ(cast.header.back(), '}');
  EXPECT_EQ(headerNumber(cast.header, "version"), 2);
  EXPECT_EQ(headerNumber(cast.header, "width"), 80);
  EXPECT_EQ(headerNumber(cast.header, "height"), 25);
  EXPECT_GE(headerNumber(cast.header, "timestamp"), before);
  EXPECT_LE(headerNumber(cast.header, "timestamp"), after);
  EXPECT_EQ(recordedTerm(cast.header), "xterm-16color") << cast.header;
  // With no output and no time passed, finish adds no closing event either.
  EXPECT_TRUE(cast.events.empty());
}

// A scene's marker comes just before its first output event, at that event's time; scenes
// begun with nothing shown between them all start at the next event, and one begun after
// the last output at the recording's end.
TEST(CastRecorder, MarksEachSceneAtItsFirstOutput) {
  testing_support::TempOutput out("a.cast");
  pc::VirtualClock clock;
  pc::VideoAdapter video(pc::DisplayClass::Vga);
  const auto recorder =
      host::CastRecorder::start(out.file(), clock, 25, 80, "xterm-256color", nullptr);
  recorder->write("before");
  recorder->sceneBegins(video, "one");
  for (int i = 0; i < 18; ++i) clock.waitForNextTick();
  recorder->write("first of one");
  recorder->write("more of one");
  // Both scenes wait for the same next output, so their markers must come out in the order begun,
  // after the tick below and not at the time of these calls.
  recorder->sceneBegins(video, "two");
  recorder->sceneBegins(video, "three \"quoted\"");
  clock.waitForNextTick();
  recorder->write("first of two and three");
  recorder->sceneBegins(video, "last");
  for (int i = 0; i < 36; ++i) clock.waitForNextTick();
  ASSERT_TRUE(recorder->finish(nullptr));

  const Cast cast = readCast(out.path());
  std::vector<std::string> seen;
  for (const Event& e : cast.events) seen.push_back(std::string(1, e.kind) + " " + e.data);
  // The final "o " is an output event with empty data: it closes the recording 36 ticks after the
  // last real write, and the marker of "last" comes just before it.
  EXPECT_EQ(seen, (std::vector<std::string>{"o before", "m one", "o first of one", "o more of one",
                                            "m two", "m three \"quoted\"",
                                            "o first of two and three", "m last", "o "}));
  ASSERT_EQ(cast.events.size(), 9u);
  // The waits add up as 18, then 18 + 1 = 19, then 19 + 36 = 55 ticks. Events 1 and 2 belong to
  // "one", 4 to 6 to "two" and "three", 7 and 8 to the end.
  const double tick = pc::kSecondsPerTick;
  for (const std::size_t i : {1u, 2u}) EXPECT_NEAR(cast.events[i].time, 18 * tick, 1e-6) << i;
  for (const std::size_t i : {4u, 5u, 6u}) EXPECT_NEAR(cast.events[i].time, 19 * tick, 1e-6) << i;
  for (const std::size_t i : {7u, 8u}) EXPECT_NEAR(cast.events[i].time, 55 * tick, 1e-6) << i;
}

TEST(CastRecorder, StampsEachWriteWithTheClocksTime) {
  testing_support::TempOutput out("a.cast");
  pc::VirtualClock clock;
  const auto recorder =
      host::CastRecorder::start(out.file(), clock, 25, 80, "xterm-256color", nullptr);
  std::vector<double> times;
  // The writes fall at 0, 18, 18, 19 and 55 ticks. The second 0 puts two writes at the same time,
  // which is why the order check below allows equal times.
  for (int ticks : {0, 18, 0, 1, 36}) {
    for (int i = 0; i < ticks; ++i) clock.waitForNextTick();
    times.push_back(clock.elapsedSeconds());
    recorder->write("x");
  }
  ASSERT_TRUE(recorder->finish(nullptr));

  const Cast cast = readCast(out.path());
  // The clock has not moved since the last write, so no empty closing event is added to the count.
  ASSERT_EQ(cast.events.size(), times.size());
  for (std::size_t i = 0; i < times.size(); ++i) {
    EXPECT_NEAR(cast.events[i].time, times[i], 1e-6) << i;
    if (i > 0) {
      EXPECT_GE(cast.events[i].time, cast.events[i - 1].time) << i;
    }
  }
  EXPECT_NEAR(cast.events.back().time, 55 * pc::kSecondsPerTick, 1e-6);
}

// A player stops at the last event, so without the empty one the final screen's 36 ticks would be
// lost from the recording.
TEST(CastRecorder, AnEmptyLastEventKeepsTheWaitAfterTheLastWrite) {
  testing_support::TempOutput out("a.cast");
  pc::VirtualClock clock;
  const auto recorder =
      host::CastRecorder::start(out.file(), clock, 25, 80, "xterm-256color", nullptr);
  recorder->write("x");
  for (int i = 0; i < 36; ++i) clock.waitForNextTick();
  ASSERT_TRUE(recorder->finish(nullptr));

  const Cast cast = readCast(out.path());
  ASSERT_EQ(cast.events.size(), 2u);
  EXPECT_EQ(cast.events[1].data, "");
  EXPECT_NEAR(cast.events[1].time, 36 * pc::kSecondsPerTick, 1e-6);
}

// What a terminal view writes: escape sequences, code page 437 glyphs in UTF-8, quotes.
const std::vector<std::string> kChunks{
    "\x1b[?25l\x1b[2J\x1b[1;1H",
    "\x1b[38;2;255;255;85;48;2;0;0;170m\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 \"K\\py\"",
    "line\r\nnext\t\x7f\xe2\x98\xba",
};

TEST(CastRecorder, EventDataDecodesToTheBytesWritten) {
  testing_support::TempOutput out("a.cast");
  pc::VirtualClock clock;
  const auto recorder =
      host::CastRecorder::start(out.file(), clock, 25, 80, "xterm-256color", nullptr);
  for (const auto& chunk : kChunks) recorder->write(chunk);
  recorder->write("");  // nothing to show: no event
  ASSERT_TRUE(recorder->finish(nullptr));

  const Cast cast = readCast(out.path());
  // Equal counts show that writes are neither merged nor split, and that the empty write left
  // nothing behind.
  ASSERT_EQ(cast.events.size(), kChunks.size());
  for (std::size_t i = 0; i < kChunks.size(); ++i) EXPECT_EQ(cast.events[i].data, kChunks[i]);
}

// The name goes into the shell line unquoted, so it must be a plain command word. Only the exit
// status matters; the output is thrown away.
bool haveCommand(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Collects standard output only. A pipe that cannot be opened and a command that prints nothing
// both give an empty string, and the exit status is dropped, so a failure shows only through the
// text compared.
std::string commandOutput(const std::string& command) {
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

TEST(CastRecorder, ReplaysWithAsciinema) {
  // asciinema cat needs a terminal; script gives it one, raw so that bytes pass unchanged.
  for (const char* tool : {"asciinema", "script"}) {
    if (!haveCommand(tool))
      GTEST_FAIL() << tool << " is not installed (scripts/install-deps.sh test)";
  }
  testing_support::TempOutput out("a.cast");
  pc::VirtualClock clock;
  const auto recorder =
      host::CastRecorder::start(out.file(), clock, 25, 80, "xterm-256color", nullptr);
  std::string expected;
  for (const auto& chunk : kChunks) {
    recorder->write(chunk);
    // Gives the events different times; asciinema cat prints them one after another without the
    // pauses, so the expected text is simply the pieces joined.
    clock.waitForNextTick();
    expected += chunk;
  }
  // The byte 0xFF never occurs in UTF-8. It is recorded as U+FFFD, which the player prints as the
  // three bytes EF BF BD.
  recorder->write("bad \xff byte");
  expected += "bad \xef\xbf\xbd byte";
  ASSERT_TRUE(recorder->finish(nullptr));

  // Without raw mode the terminal would turn a line feed into carriage return and line feed. The
  // log that script keeps goes to /dev/null, so what is captured is its own output.
  const std::string replay = commandOutput("script -q -e -c 'stty raw -echo; asciinema cat " +
                                           out.path() + "' /dev/null </dev/null");
  EXPECT_EQ(replay, expected);
}

TEST(CastRecorder, AFailedWriteIsReportedByFinish) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no full device";
  const testing_support::TempDir dir;
  const std::string full = testing_support::ownDevice(dir, "full");
  pc::VirtualClock clock;
  // Opening must succeed here: the device refuses only the writing, which is the failure wanted.
  const auto file = host::OutputFile::open(full, nullptr);
  ASSERT_TRUE(file);
  std::string err;
  // The failure already comes out of start, which gives no recorder, so there is no finish to
  // call; err carries the path and the system's reason.
  EXPECT_FALSE(host::CastRecorder::start(*file, clock, 25, 80, "xterm", &err));
  EXPECT_EQ(err, full + ": cannot write: No space left on device");
}

}  // namespace

namespace {

TEST(JsonString, EscapesWhatJsonForbidsAndPassesUtf8Through) {
  struct Case {
    std::string bytes;
    std::string json;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"abc", R"("abc")"},
      {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
      {"\x1b[1;31m", R"("\u001b[1;31m")"},
      {std::string("\n\r\t\0\x7f", 5), R"("\u000a\u000d\u0009\u0000\u007f")"},
      {"\xc3\xa9\xe2\x98\xba\xf0\x9f\x98\x80", "\"\xc3\xa9\xe2\x98\xba\xf0\x9f\x98\x80\""},
      {"\xc2\x80\xef\xbf\xbf\xf4\x8f\xbf\xbf", "\"\xc2\x80\xef\xbf\xbf\xf4\x8f\xbf\xbf\""},
  };
  for (const auto& c : cases) EXPECT_EQ(host::jsonString(c.bytes), c.json) << c.json;
}

TEST(JsonString, EachByteOutsideValidUtf8BecomesAReplacementCharacter) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string json;
  };
  // One replacement stands for one byte, not for one broken sequence: after a bad lead byte,
  // decoding starts again at the very next byte. So E2 98 followed by a quote gives two
  // replacements, and the quote is still escaped as usual. ED A0 80 would be U+D800 and F4 90 80
  // 80 would be U+110000, neither of which UTF-8 may encode.
  const Case cases[] = {
      {"stray continuation", "a\x80z", R"("a\ufffdz")"},
      {"never a lead byte", "\xff\xfe", R"("\ufffd\ufffd")"},
      {"overlong slash", "\xc0\xaf", R"("\ufffd\ufffd")"},
      {"overlong three bytes", "\xe0\x80\xaf", R"("\ufffd\ufffd\ufffd")"},
      {"surrogate", "\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},
      {"above U+10FFFF", "\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
      {"cut short", "\xe2\x98", R"("\ufffd\ufffd")"},
      {"cut short by ASCII", "\xe2\x98\"", R"("\ufffd\ufffd\"")"},
  };
  for (const auto& c : cases) EXPECT_EQ(host::jsonString(c.bytes), c.json) << c.what;
}

}  // namespace

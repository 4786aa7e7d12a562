#include "app/text_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <memory>

#include "console/control_codes.h"
#include "console/runtime.h"
#include "console/runtime_error.h"
#include "console/shown_text.h"
#include "host/draw/glyph_set.h"
#include "host/posix/host_disk.h"
#include "host/posix/posix_io.h"
#include "host/posix/stream_file.h"
#include "host/start/exec_loader.h"
#include "intro/intro_state.h"
#include "intro/load_intro_text.h"
#include "intro/text_layout.h"
#include "pc/code_page_437.h"
#include "pc/machine.h"
#include "pc/tick_clock.h"

namespace app {

namespace {

using intro::kShownLines;
using intro::kStoredLines;
using intro::kTextColumn;
using intro::kTextColumns;

// The console wraps a row after its last column.
constexpr int kRowColumns = pc::kColumns - kTextColumn + 1;
constexpr std::uint8_t kLineFeed = 10;
constexpr const char* kIntroText = "K7.ASC";
// The lines the intro reads hold at most 17 x 32,768 bytes with their carriage returns:
// past this a stream can only be going on with line feeds after a carriage return, which
// the line reader skips however many come (and an endless run never ends).
constexpr std::uint64_t kMostStreamBytes = 1 << 20;

// One file of this machine, whatever name the run-time asks for.
class OneFileDisk : public pc::Disk {
 public:
  explicit OneFileDisk(std::string path) : path_(std::move(path)) {}
  std::unique_ptr<pc::DiskFile> open(std::string_view, pc::DiskError& error) override {
    // Each call opens the path anew, so the loader and the later count do not share a read
    // position.
    return host::openHostFile(path_, error);
  }

 private:
  std::string path_;
};

// Standard input, copied once so that the check can read it more than once.
class StandardInputDisk : public pc::Disk {
 public:
  StandardInputDisk() : copy_(host::copyToTemporaryFile(STDIN_FILENO, error_)) {}
  std::unique_ptr<pc::DiskFile> open(std::string_view, pc::DiskError& error) override {
    // A failed copy is found in the constructor but can only be told here, so the kept error is
    // handed out at each open.
    error = error_;
    return copy_.valid() ? host::readFromStart(copy_.get()) : nullptr;
  }

 private:
  // Declared before copy_ because members are initialised in this order: the constructor fills
  // error_ while making copy_, and a later initialiser would wipe the error out.
  pc::DiskError error_ = pc::DiskError::None;
  host::UniqueFd copy_;
};

bool isRegularFile(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// A name without a folder, found in the current directory as the intro finds its files.
std::string lookedUp(const std::string& name) {
  // A name with a slash already says where the file is, so it is taken exactly as typed.
  if (name.find('/') != std::string::npos) return name;
  const host::UniqueFd here(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!here.valid()) return name;
  // Without a match the name stays as given, and opening it decides what error is reported.
  return host::lookUpEntry(here.get(), name).value_or(name);
}

struct Count {
  bool opened = false;
  int lines = 0;
  bool more = false;
};

// Every line of the file, read with the run-time's own reader as the loader reads them,
// but on past the 17th; it stops at the end or at the first line that cannot be read.
Count countLines(console::Runtime& runtime) {
  constexpr int kFile = 1;
  Count count;
  try {
    runtime.files.openInput(kFile, kIntroText);
    count.opened = true;
    while (!runtime.files.atEnd(kFile)) {
      runtime.files.readLine(kFile);
      // Counted only after the read succeeded: when the third line cannot be read, the count stays
      // at 2.
      ++count.lines;
    }
  } catch (const console::RuntimeError&) {
  }
  // Reached after an error too, when the file may still be open.
  runtime.files.closeAll();
  return count;
}

// The lines of a stream the loader read (`stored`, unless it stopped with an error), and
// whether another begins after them, read from where the loader stopped: the stream is
// never read past what the intro would read.
Count countAsFarAsTheIntro(console::Runtime& runtime, int stored, bool stopped) {
  constexpr int kFile = 1;
  Count count;
  count.lines = stored;
  try {
    runtime.files.openInput(kFile, kIntroText);
    count.opened = true;
    count.more = !stopped && stored == kStoredLines && !runtime.files.atEnd(kFile);
  } catch (const console::RuntimeError&) {
  }
  runtime.files.closeAll();
  return count;
}

std::string plural(int n, const std::string& one, const std::string& more) {
  return std::to_string(n) + " " + (n == 1 ? one : more);
}

void checkLine(const PlacedLine& placed, bool oneLine, TextReport& report) {
  const auto& text = placed.text;
  const int length = static_cast<int>(text.size());
  if (length > kTextColumns) {
    std::string what = std::to_string(length) + " characters, longer than the panel's " +
                       std::to_string(kTextColumns) + " columns: the last " +
                       std::to_string(length - kTextColumns) + " run over its right edge";
    if (length > kRowColumns) {
      what += ", and after column " + std::to_string(pc::kColumns) +
              " the console wraps them onto row " + std::to_string(placed.row + 1);
    }
    report.findings.push_back({placed.line, 0, what});
  }
  int lineFeeds = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto code = static_cast<std::uint8_t>(text[i]);
    if (code == kLineFeed) {
      ++lineFeeds;
    } else if (const auto control = console::controlCode(code)) {
      report.findings.push_back(
          {placed.line, static_cast<int>(i) + 1, std::string(control->effect)});
    }
  }
  if (lineFeeds > 0 && !oneLine) {
    report.findings.push_back(
        {placed.line, 0,
         plural(lineFeeds, "line feed", "line feeds") +
             " with no carriage return before: the row ends there on the screen, the line "
             "does not; lines end with a carriage return"});
  }
}

std::string errorText(const console::RuntimeError& e) {
  return "the intro stops with error " + std::to_string(e.number()) + " (" +
         console::errorDescription(e.number()) + ")";
}

}  // namespace

TextReport checkIntroText(pc::Disk& disk, CheckReach reach) {
  pc::VirtualClock clock;
  // The machine has this machine's loader, though a check never starts a program.
  host::ExecLoader loader;
  pc::Machine machine(pc::DisplayClass::Vga, clock, disk, loader);
  console::Runtime runtime(machine);
  intro::Intro intro(runtime);
  TextReport report;
  std::optional<console::RuntimeError> stop;
  try {
    intro::loadIntroText(intro);
  } catch (const console::RuntimeError& e) {
    stop = e;
    runtime.files.closeAll();
  }
  const Count count = reach == CheckReach::WholeText
                          ? countLines(runtime)
                          : countAsFarAsTheIntro(runtime, intro.text.stored(), stop.has_value());
  report.opened = count.opened;
  report.linesInFile = count.lines;
  report.moreLines = count.more;
  if (stop) {
    const int line = count.opened ? intro.text.stored() + 1 : 0;
    report.stopLine = line;
    report.findings.push_back({line, 0, errorText(*stop)});
    return report;
  }
  const int stored = intro.text.stored();
  for (int k = 1; k <= stored && k <= kShownLines; ++k) {
    report.shown.push_back({k, intro::textRow(k), kTextColumn, intro.text.entry(k)});
  }
  const bool oneLine = count.lines == 1 &&
                       report.shown[0].text.find(static_cast<char>(kLineFeed)) != std::string::npos;
  if (oneLine) {
    report.findings.push_back({0, 0,
                               "the file reads as one line: its lines end in line feeds with "
                               "no carriage return; convert it with glx text FILE -o K7.ASC"});
  }
  for (const auto& placed : report.shown) checkLine(placed, oneLine, report);
  if (stored == kStoredLines) {
    report.findings.push_back(
        {kStoredLines, 0, "a " + std::to_string(kStoredLines) + "th line is read but not shown"});
  }
  if (count.more) {
    report.findings.push_back(
        {kStoredLines + 1, 0,
         "this line and those after it are ignored: the intro stops reading after line " +
             std::to_string(kStoredLines) + ", and so does the check"});
  } else if (count.lines > kStoredLines) {
    const int first = kStoredLines + 1;
    report.findings.push_back(
        {first, 0,
         (count.lines == first
              ? "line " + std::to_string(first) + " is"
              : "lines " + std::to_string(first) + "-" + std::to_string(count.lines) + " are") +
             " ignored: the intro stops reading after line " + std::to_string(kStoredLines)});
  }
  return report;
}

namespace {

// The line as the intro would show it in `charset`: plain text, so the line-drawing set
// is its nearest ASCII.
std::string shownAs(const console::Text& text, host::Charset charset) {
  std::string out;
  for (char c : text) {
    const auto code = static_cast<std::uint8_t>(c);
    if (charset == host::Charset::Utf8) {
      out += pc::glyphUtf8(code);
    } else {
      out += host::nearestAscii(code);
    }
  }
  return out;
}

std::string summary(const TextReport& report) {
  if (report.stopLine == 0) {
    const std::string lines = report.moreLines
                                  ? "more than " + std::to_string(report.linesInFile) + " lines"
                                  : plural(report.linesInFile, "line", "lines");
    return lines + ", " + std::to_string(report.shown.size()) + " shown";
  }
  const std::string stop =
      "the intro stops at line " + std::to_string(report.stopLine) + " and shows none";
  if (report.linesInFile < report.stopLine) return stop;
  return plural(report.linesInFile, "line", "lines") + "; " + stop;
}

std::string placeOf(const TextFinding& f, const std::string& name) {
  if (f.line == 0) return name;
  std::string place = "line " + std::to_string(f.line);
  if (f.column > 0) place += ", column " + std::to_string(f.column);
  return place;
}

}  // namespace

int runTextCheck(const std::optional<std::string>& file, host::Charset charset, std::ostream& out,
                 bool standardInputClosed) {
  const bool standardInput = file && *file == "-";
  if (standardInput && standardInputClosed) {
    out << "standard input: cannot be read: it is closed\n";
    return 1;
  }
  const std::string name = !file           ? kIntroText
                           : standardInput ? "standard input"
                                           : console::shownText(*file);
  std::unique_ptr<pc::Disk> disk;
  host::StreamDisk* stream = nullptr;
  if (standardInput && !isRegularFile(STDIN_FILENO)) {
    auto streamDisk = std::make_unique<host::StreamDisk>(STDIN_FILENO, kMostStreamBytes);
    stream = streamDisk.get();
    disk = std::move(streamDisk);
  } else if (standardInput) {
    disk = std::make_unique<StandardInputDisk>();
  } else if (file) {
    disk = std::make_unique<OneFileDisk>(lookedUp(*file));
  } else {
    disk = std::make_unique<host::HostDisk>(".");
  }
  TextReport report =
      checkIntroText(*disk, stream ? CheckReach::AsFarAsTheIntro : CheckReach::WholeText);
  if (stream && stream->cutShort()) {
    report.findings.push_back(
        {0, 0,
         "only its first " + std::to_string(kMostStreamBytes) +
             " bytes are read: they end in line feeds after a carriage return, which the intro "
             "reads through however many come, so what follows is not checked"});
  }
  if (report.opened) out << name << ": " << summary(report) << "\n";
  for (const auto& placed : report.shown) {
    out << "  line " << placed.line << (placed.line < 10 ? " " : "") << "  row " << placed.row
        << (placed.row < 10 ? " " : "") << "  column " << placed.column << "  "
        << shownAs(placed.text, charset) << "\n";
  }
  for (const auto& f : report.findings) out << placeOf(f, name) << ": " << f.what << "\n";
  if (report.findings.empty()) out << "nothing to look at: every line stays in the panel\n";
  return report.findings.empty() ? 0 : 1;
}

}  // namespace app

/*
 * Drives a private tmux server so that a test can see what a terminal makes of some bytes. show()
 * puts the bytes in a file and starts a session that prints it; capture() then polls capture-pane
 * and parses the output into cells until the caller's condition holds. The parser keeps one pen of
 * colours and flags, which SGR sequences change and each glyph copies. show() has to come before
 * capture(), since both address the session named `view`.
 */
#include "support/tmux_terminal.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "console/utf8.h"
#include "support/files.h"
#include "support/run_process.h"
#include "support/wait_limit.h"

namespace testing_support {

namespace {

// tmux shows a few kilobytes within milliseconds; times waitLimit's scale.
constexpr double kCaptureLimitSeconds = 30;
constexpr auto kCaptureInterval = std::chrono::milliseconds(50);

// Takes the first executable `tmux` in PATH order; an unset PATH or no match gives an empty
// string, which available() reads as not installed.
std::string findTmux() {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = dir + "/tmux";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// The colour of `38;...` or `48;...` at p[i], i left on its last parameter.
std::string extendedColour(const std::vector<int>& p, std::size_t& i) {
  // For 38;5;196 with i at 0, this returns 256:196 and leaves i at 2, so the caller's ++i steps
  // past the colour. Otherwise the 5 would be read again as blink.
  if (i + 2 < p.size() && p[i + 1] == 5) {
    i += 2;
    return "256:" + std::to_string(p[i]);
  }
  if (i + 4 < p.size() && p[i + 1] == 2) {
    i += 4;
    return "rgb:" + std::to_string(p[i - 2]) + "," + std::to_string(p[i - 1]) + "," +
           std::to_string(p[i]);
  }
  // Here i stays put, so the numbers that follow are read as parameters of their own.
  return "?";
}

struct StyleSwitch {
  int on;
  int off;
  bool TmuxTerminal::Cell::*flag;
};
constexpr StyleSwitch kSwitches[] = {{1, 22, &TmuxTerminal::Cell::bold},
                                     {4, 24, &TmuxTerminal::Cell::underline},
                                     {5, 25, &TmuxTerminal::Cell::blink},
                                     {7, 27, &TmuxTerminal::Cell::reverse}};

// Tells whether `n` was a style number, so that applySgr goes on to the colour ranges only when it
// was not.
bool switchStyle(int n, TmuxTerminal::Cell& pen) {
  for (const StyleSwitch& s : kSwitches) {
    if (n == s.on || n == s.off) {
      pen.*s.flag = n == s.on;
      return true;
    }
  }
  return false;
}

void applySgr(const std::string& params, TmuxTerminal::Cell& pen, std::string* problems) {
  std::vector<int> p;
  std::istringstream parts(params);
  for (std::string part; std::getline(parts, part, ';');) {
    p.push_back(part.empty() ? 0 : std::stoi(part));
  }
  // A bare `ESC [ m` yields no parts at all, yet it means a reset, the same as 0.
  if (p.empty()) p.push_back(0);
  for (std::size_t i = 0; i < p.size(); ++i) {
    const int n = p[i];
    if (n == 0) {
      pen = TmuxTerminal::Cell{};
    } else if (switchStyle(n, pen)) {
      continue;
    } else if (n >= 30 && n <= 37) {
      pen.fg = "16:" + std::to_string(n - 30);
    } else if (n >= 90 && n <= 97) {
      // The bright colours follow the eight plain ones: 91 becomes 16:9.
      pen.fg = "16:" + std::to_string(n - 90 + 8);
    } else if (n >= 40 && n <= 47) {
      pen.bg = "16:" + std::to_string(n - 40);
    } else if (n >= 100 && n <= 107) {
      pen.bg = "16:" + std::to_string(n - 100 + 8);
    } else if (n == 39) {
      pen.fg.clear();
    } else if (n == 49) {
      pen.bg.clear();
    } else if (n == 38) {
      pen.fg = extendedColour(p, i);
    } else if (n == 48) {
      pen.bg = extendedColour(p, i);
    } else {
      *problems += "SGR " + std::to_string(n) + " in the capture\n";
    }
  }
}

// The rows of `capture-pane -p -e -N` as cells; the pen carries over from row to row.
TmuxTerminal::Screen parseCapture(const std::string& capture, std::string* problems) {
  // Starts with one open row, as a newline only opens the next one.
  TmuxTerminal::Screen screen(1);
  TmuxTerminal::Cell pen;
  for (std::size_t at = 0; at < capture.size();) {
    if (capture[at] == '\n') {
      screen.emplace_back();
      ++at;
    } else if (capture.compare(at, 2, "\x1b[") == 0) {
      const auto end = capture.find_first_not_of("0123456789;", at + 2);
      // The capture ends inside a sequence: there is no final byte to step past.
      if (end == std::string::npos) break;
      if (capture[end] == 'm') {
        applySgr(capture.substr(at + 2, end - at - 2), pen, problems);
      } else {
        *problems += "sequence ending " + capture.substr(end, 1) + " in the capture\n";
      }
      at = end + 1;
    } else {
      std::size_t length = 1;
      // A byte that does not decode becomes a glyph of its own, which keeps the loop moving
      // forward.
      if (!console::decodeUtf8(capture, at, length)) length = 1;
      TmuxTerminal::Cell cell = pen;
      cell.glyph = capture.substr(at, length);
      screen.back().push_back(cell);
      at += length;
    }
  }
  // The newline after the last line opened a row that holds nothing. An empty capture thus gives a
  // screen of no rows.
  if (screen.back().empty()) screen.pop_back();
  return screen;
}

}  // namespace

TmuxTerminal::TmuxTerminal() : tmux_(findTmux()) {
  // An empty configuration of the test's own: no user's and no system file.
  writeFile(dir_.path("tmux.conf"), "");
}

TmuxTerminal::~TmuxTerminal() {
  // The server is stopped while its folder still exists: dir_ is removed only after this body has
  // run.
  if (started_) runProcess(command({"kill-server"}), dir_.dir());
}

// Every call names the same socket and configuration in dir_, which keeps it on the test's own
// server.
std::vector<std::string> TmuxTerminal::command(std::vector<std::string> args) const {
  // -u: the window's glyphs are UTF-8 whatever this process's locale.
  args.insert(args.begin(), {tmux_, "-u", "-S", dir_.path("socket"), "-f", dir_.path("tmux.conf")});
  return args;
}

bool TmuxTerminal::show(const std::string& bytes, int rows, int columns, std::string* err) {
  const std::string name = "shown" + std::to_string(windows_++);
  writeFile(dir_.path(name), bytes);
  // The session name is used again for each window, so the earlier session has to go first.
  if (started_) runProcess(command({"kill-session", "-t", "view"}), dir_.dir());
  // The sleep keeps the window open once cat has ended; `name` is relative and relies on the
  // folder given to runProcess.
  const ProcessRun run =
      runProcess(command({"new-session", "-d", "-s", "view", "-x", std::to_string(columns), "-y",
                          std::to_string(rows), "cat " + name + "; exec sleep infinity"}),
                 dir_.dir());
  // Set even when the start failed, so that the next show() and the destructor still clean up.
  started_ = true;
  if (run.exitStatus != 0) {
    *err = "tmux could not start: " + run.err;
    return false;
  }
  return true;
}

TmuxTerminal::Screen TmuxTerminal::capture(const std::function<bool(const Screen&)>& done,
                                           std::string* problems) {
  Screen screen;
  std::string found;
  waitUntil(
      [&] {
        // Only the last capture's problems are reported; an earlier one may have caught the window
        // half drawn.
        found.clear();
        const ProcessRun run =
            runProcess(command({"capture-pane", "-p", "-e", "-N", "-t", "view"}), dir_.dir());
        screen = parseCapture(run.out, &found);
        return found.empty() && done(screen);
      },
      kCaptureLimitSeconds, kCaptureInterval);
  *problems += found;
  // At the limit this is the last screen read, whether or not `done` accepted it.
  return screen;
}

}  // namespace testing_support

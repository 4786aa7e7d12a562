// intro: plays the diskette's start-up intro on the stand-in PC, then starts MAIN.GLX.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "console/fatal_report.h"
#include "console/runtime.h"
#include "host/exec_loader.h"
#include "host/handover_env.h"
#include "host/host_disk.h"
#include "host/real_clock.h"
#include "host/resize_follower.h"
#include "host/terminal_session.h"
#include "host/terminal_view.h"
#include "intro/run_intro.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kFatalError = 1;

struct Options {
  std::string display = "vga";
  bool instant = false;
  bool noCoprocessor = false;
};

// Exit status for a command line CLI11 refused (2), or 0 for --help and --version.
int usageExit(const CLI::App& app, const CLI::ParseError& e) {
  if (e.get_exit_code() == 0) return app.exit(e);
  std::cerr << "intro: " << e.what() << "\n"
            << "Try 'intro --help' for more information.\n";
  return kUsageError;
}

intro::HandoverBlock inheritedBlock() {
  const auto bytes = host::decodeHandover(std::getenv(host::kHandoverVariable), ::getpid());
  return bytes ? intro::HandoverBlock::fromBytes(*bytes) : intro::HandoverBlock{};
}

// The terminal side of a run: the session, the view of the stand-in's screen and the
// following of window resizes. When standard output is not a terminal there is none of it
// and not one escape sequence is written; the intro runs all the same.
class TerminalOutput {
 public:
  TerminalOutput() : session_(host::TerminalSession::begin()) {}

  void attach(pc::VideoAdapter& video, host::RealClock& clock) {
    if (!session_) return;
    video_ = &video;
    const host::WindowSize size = session_->windowSize();
    const auto depth = host::detectColourDepth(std::getenv("NO_COLOR"), std::getenv("COLORTERM"),
                                               std::getenv("TERM"));
    view_.emplace(session_->output(), depth, size.rows, size.columns);
    follower_.emplace(*session_, *view_);
    video.addObserver(&*follower_);
    video.addObserver(&*view_);
    clock.setWakeHook([this] { follower_->check(*video_); });
    view_->paintAll(video);
  }

  void handOver() {
    if (session_) session_->handOver(video_->cursorRow(), video_->cursorCol());
  }

  // The next program did not start: the intro's terminal again, redrawn, for the report.
  void resume() {
    if (!session_) return;
    session_->resume();
    view_->paintAll(*video_);
  }

  void restore() {
    if (session_) session_->restore();
  }

 private:
  std::unique_ptr<host::TerminalSession> session_;
  const pc::VideoAdapter* video_ = nullptr;
  std::optional<host::TerminalView> view_;
  std::optional<host::ResizeFollower> follower_;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  CLI::App app{
      "Plays the diskette's start-up intro on a stand-in PC in this terminal, then starts\n"
      "the diskette's next program, MAIN.GLX, from the current directory.",
      "intro"};
  app.set_version_flag("--version", std::string("intro ") + INTRO_VERSION);
  app.add_option("--display", options.display, "Display adapter of the stand-in PC")
      ->check(CLI::IsMember({"vga", "mcga", "ega", "ega-mono", "cga", "hercules", "mda"}))
      ->default_val("vga");
  app.add_flag("--instant", options.instant,
               "Run on a virtual clock: no waiting, the same ticks counted");
  app.add_flag("--no-coprocessor", options.noCoprocessor,
               "The stand-in PC has no numeric coprocessor");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return usageExit(app, e);
  }

  const auto displayClass = *pc::parseClassName(options.display);
  pc::VirtualClock virtualClock;
  host::RealClock realClock;
  pc::TickClock& clock = options.instant ? static_cast<pc::TickClock&>(virtualClock) : realClock;
  host::HostDisk disk(".");
  TerminalOutput terminal;
  host::ExecLoader loader([&terminal] { terminal.handOver(); }, [&terminal] { terminal.resume(); });
  pc::Machine machine(displayClass, clock, disk, loader, !options.noCoprocessor);
  terminal.attach(machine.video, realClock);
  console::Runtime runtime(machine);
  intro::Intro state(runtime, inheritedBlock());

  try {
    try {
      intro::runIntro(state);
    } catch (const std::bad_alloc&) {
      console::raise(console::err::kOutOfMemory);
    }
  } catch (const console::RuntimeError& e) {
    const std::string line = console::reportFatalError(runtime, e);
    // The terminal is given back before the report is repeated, so that it shows.
    terminal.restore();
    std::cerr << line << "\n"
              << "intro: " << console::errorDescription(e.number())
              << (e.detail().empty() ? "" : " (" + e.detail() + ")") << "\n";
    return kFatalError;
  } catch (const std::exception& e) {
    terminal.restore();
    std::cerr << "intro: " << e.what() << "\n";
    return kFatalError;
  }
}

// intro: plays the diskette's start-up intro on the stand-in PC, then starts MAIN.GLX.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/picture_outputs.h"
#include "app/picture_style_options.h"
#include "app/terminal_output.h"
#include "app/text_check.h"
#include "console/fatal_report.h"
#include "console/runtime.h"
#include "host/colour_depth.h"
#include "host/exec_loader.h"
#include "host/handover_env.h"
#include "host/host_disk.h"
#include "host/real_clock.h"
#include "host/stop_signals.h"
#include "intro/run_intro.h"
#include "pc/display_class.h"

namespace {

constexpr int kUsageError = app::kUsageError;
constexpr int kFatalError = 1;

struct Options {
  std::string display = "vga";
  bool instant = false;
  bool noCoprocessor = false;
  std::string charset;
  app::PictureFiles pictures;
  std::string checkFile;  // --check's FILE; empty: the K7.ASC the intro would read
};

void defineOptions(CLI::App& app, Options& options) {
  app.set_version_flag("--version", std::string("intro ") + INTRO_VERSION);
  std::vector<std::string> classNames;
  for (const auto& c : pc::kClassNames) classNames.emplace_back(c.name);
  app.add_option("--display", options.display, "Display adapter of the stand-in PC")
      ->transform(CLI::IsMember(classNames, CLI::ignore_case))
      ->default_val("vga");
  app.add_flag("--instant", options.instant,
               "Run on a virtual clock: no waiting, the same ticks\ncounted");
  app.add_flag("--no-coprocessor", options.noCoprocessor,
               "The stand-in PC has no numeric coprocessor");
  app.add_option("--charset", options.charset,
                 "How characters reach the terminal: utf-8, acs\n"
                 "(its line-drawing set, ASCII for the rest) or\n"
                 "ascii; by default the locale decides")
      ->type_name("NAME")
      ->check(CLI::IsMember(host::charsetNames(), CLI::ignore_case));
  app.add_option("--screenshot", options.pictures.screenshot,
                 "Write the finished screen as a PNG picture, as the\n"
                 "display adapter drew it: its cells, font and size")
      ->type_name("FILE.png");
  app.add_option("--gif", options.pictures.gif,
                 "Write the whole animation as a GIF picture, drawn\n"
                 "the same way: a frame each time the screen stands\n"
                 "still, shown for as long as it stands")
      ->type_name("FILE.gif");
  app.add_option("--record", options.pictures.recording,
                 "Write an asciicast v2 recording of the terminal,\n"
                 "with the intro's own timing")
      ->type_name("FILE.cast");
  app::addPictureStyleOptions(app, options.pictures.style);
  app.add_option("--check", options.checkFile,
                 "Do not play: check the intro text FILE (default\n"
                 "K7.ASC) and report what shows, where, and what\n"
                 "needs a look")
      ->expected(0, 1)
      ->type_name("[FILE]");
}

intro::HandoverBlock inheritedBlock() {
  const auto bytes = host::decodeHandover(std::getenv(host::kHandoverVariable), ::getpid());
  return bytes ? intro::HandoverBlock::fromBytes(*bytes) : intro::HandoverBlock{};
}

// The colours of a recording: those of the user's terminal when the intro draws on one,
// otherwise exact colours unless NO_COLOR asks for none.
host::ColourDepth recordingDepth(const app::TerminalOutput& terminal) {
  return terminal.draws() ? terminal.depth() : host::exactColourDepth(std::getenv("NO_COLOR"));
}

void reportTerminal(bool done, const std::string& err) {
  if (!done) std::cerr << "intro: " << err << "\n";
}

// A file of the intro's own that is not there (not, say, a script's interpreter).
bool isMissingFile(const console::RuntimeError& e) {
  return e.number() == console::err::kFileNotFound && e.detail().find(": ") == std::string::npos;
}

std::string currentFolder() {
  std::error_code error;
  const auto folder = std::filesystem::current_path(error);
  return error ? std::string(".") : folder.string();
}

// The intro up to the loaded next program; running out of memory is the run-time's error 7.
console::NextProgram playIntro(intro::Intro& state) {
  try {
    return intro::runIntro(state);
  } catch (const std::bad_alloc&) {
    console::raise(console::err::kOutOfMemory);
  }
}

}  // namespace

int main(int argc, char** argv) {
  host::openClosedStandardDescriptors();
  Options options;
  CLI::App app{
      "Plays the diskette's start-up intro on a stand-in PC in this terminal, then\n"
      "starts the diskette's next program, MAIN.GLX, from the current directory. The\n"
      "intro needs a terminal of 80 x 25: a smaller window is asked to grow, or shows\n"
      "what fits.",
      "intro"};
  defineOptions(app, options);
  app.footer(
      "Files, in the current directory (letter case does not matter):\n"
      "  K7.ASC    the intro text: lines 1-16 are shown\n"
      "  MAIN.GLX  the next program, started in place of the intro\n"
      "Picture files: - is standard output; a device or a FIFO is written in place.\n"
      "Exit status: that of the next program; 1 after a run-time error (reported on\n"
      "standard error); 2 for a wrong command line or a picture file that cannot be\n"
      "written; 128 + n after signal n.");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app::usageExit(app, e, "intro");
  }
  if (app.count("--check") > 0) {
    if (app.count("--screenshot") + app.count("--gif") + app.count("--record") > 0) {
      std::cerr << "intro: --check plays nothing, so it writes no pictures\n";
      return kUsageError;
    }
    return app::runTextCheck(
        options.checkFile.empty() ? std::nullopt : std::optional<std::string>(options.checkFile),
        std::cout);
  }

  host::ignoreWriteFailureSignals();
  const auto displayClass = *pc::parseClassName(options.display);
  pc::VirtualClock virtualClock;
  host::RealClock realClock;
  pc::TickClock& clock = options.instant ? static_cast<pc::TickClock&>(virtualClock) : realClock;
  host::HostDisk disk(".");
  host::ExecLoader loader;
  pc::Machine machine(displayClass, clock, disk, loader, !options.noCoprocessor);
  console::Runtime runtime(machine);

  // Every picture file is opened before anything is shown.
  std::string why;
  options.pictures.encodeInPauses = !options.instant;
  const auto pictures = app::PictureOutputs::open(options.pictures, clock, &why);
  if (!pictures) {
    std::cerr << "intro: " << why << "\n";
    return kUsageError;
  }
  app::TerminalOutput terminal(
      !pictures->usesStandardOutput(),
      options.charset.empty() ? std::nullopt : host::parseCharset(options.charset));
  std::string terminalErr;
  pictures->attach(runtime, recordingDepth(terminal));
  terminal.attach(runtime, realClock);
  intro::Intro state(runtime, inheritedBlock());

  try {
    console::NextProgram next = playIntro(state);

    // Before the start: the pictures keep the intro's last screen, the terminal goes to
    // the next program as the intro left it.
    std::string problems;
    const bool picturesWritten = pictures->finish(machine.video, &problems);
    reportTerminal(terminal.handOver(&terminalErr), terminalErr);
    if (!picturesWritten) std::cerr << "intro: " << problems << "\n";
    host::restoreWriteFailureSignals();

    // The start, which returns only when it failed.
    std::string failure;
    const pc::StartFailure outcome = next.image->start(next.fileName, next.handover, failure);

    // After a failed start the intro's terminal is back, for the run-time's report.
    host::ignoreWriteFailureSignals();
    reportTerminal(terminal.resume(&terminalErr), terminalErr);
    console::raiseStartFailure(next, outcome, failure);
  } catch (const console::RuntimeError& e) {
    // The pictures keep the last screen of the intro, not the cleared one after the report.
    std::string problems;
    const bool picturesWritten = pictures->finish(machine.video, &problems);
    const std::string line = console::reportFatalError(runtime, e);
    // The terminal is given back before the report is repeated, so that it shows.
    reportTerminal(terminal.restore(&terminalErr), terminalErr);
    std::cerr << line << "\n"
              << "intro: " << console::errorDescription(e.number())
              << (e.detail().empty() ? "" : " (" + e.detail() + ")") << "\n";
    if (!picturesWritten) std::cerr << "intro: " << problems << "\n";
    if (isMissingFile(e)) {
      std::cerr << "intro: K7.ASC and MAIN.GLX are looked up in the current folder, "
                << currentFolder() << "\n";
    }
    return kFatalError;
  } catch (const std::exception& e) {
    reportTerminal(terminal.restore(&terminalErr), terminalErr);
    std::cerr << "intro: " << e.what() << "\n";
    return kFatalError;
  }
}

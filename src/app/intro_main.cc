// intro: plays the diskette's start-up intro on the stand-in PC, then starts MAIN.GLX.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/intro_options.h"
#include "app/picture_outputs.h"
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
  int exitStatus = 0;
  const auto parsed = app::parseIntroOptions(argc, argv, &exitStatus);
  if (!parsed) return exitStatus;
  const app::IntroOptions& options = *parsed;
  if (options.check) return app::runTextCheck(options.checkFile, std::cout);

  host::ignoreWriteFailureSignals();
  pc::VirtualClock virtualClock;
  host::RealClock realClock;
  pc::TickClock& clock = options.instant ? static_cast<pc::TickClock&>(virtualClock) : realClock;
  host::HostDisk disk(".");
  host::ExecLoader loader;
  pc::Machine machine(options.display, clock, disk, loader, !options.noCoprocessor);
  console::Runtime runtime(machine);

  // Every picture file is opened before anything is shown.
  std::string why;
  const auto pictures = app::PictureOutputs::open(options.pictures, clock, &why);
  if (!pictures) {
    std::cerr << "intro: " << why << "\n";
    return kUsageError;
  }
  app::TerminalOutput terminal(!pictures->usesStandardOutput(), options.charset, options.graphics,
                               options.pictures.style, options.display);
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

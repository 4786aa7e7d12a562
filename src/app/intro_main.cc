// intro: plays the diskette's start-up intro on the stand-in PC, then starts MAIN.GLX.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/intro_options.h"
#include "app/picture_outputs.h"
#include "app/text_check.h"
#include "console/fatal_report.h"
#include "console/runtime.h"
#include "console/shown_text.h"
#include "host/ask/colour_depth.h"
#include "host/posix/host_disk.h"
#include "host/posix/posix_io.h"
#include "host/posix/real_clock.h"
#include "host/posix/stop_signals.h"
#include "host/start/exec_loader.h"
#include "host/start/handover_env.h"
#include "host/terminal/user_terminal.h"
#include "intro/play.h"
#include "pc/display_class.h"

namespace {

constexpr int kUsageError = app::kUsageError;
constexpr int kFatalError = 1;

intro::HandoverBlock inheritedBlock() {
  const auto bytes = host::decodeHandover(std::getenv(host::kHandoverVariable), ::getpid());
  return bytes ? intro::HandoverBlock::fromBytes(*bytes) : intro::HandoverBlock{};
}

// The colours of a recording: exact unless NO_COLOR asks for none. A recording is played
// on another terminal, later; and the user's terminal is known only as its answers come,
// some at the very end, after the recording's header is written.
host::ColourDepth recordingDepth() {
  return host::exactColourDepth(std::getenv("NO_COLOR"));
}

void printError(std::string_view message) {
  app::printError("intro", message);
}

void reportTerminal(bool done, const std::string& err) {
  if (!done) printError(err);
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

// What the intro shows on: the pictures and the user's terminal.
struct Views {
  pc::Machine& machine;
  app::PictureOutputs& pictures;
  host::UserTerminal& terminal;
};

// Starts the next program in the intro's place. Returns only when the start failed, with
// the run-time error that failure is.
intro::Ending startNext(const console::NextProgram& next, console::Runtime& runtime, Views& views) {
  // Before the start: the pictures keep the intro's last screen, the terminal goes to the
  // next program as the intro left it.
  std::string problems;
  std::string terminalErr;
  const bool picturesWritten =
      views.pictures.finish(views.machine.video, app::RunEnding::HandOver, &problems);
  reportTerminal(views.terminal.handOver(&terminalErr), terminalErr);
  if (!picturesWritten) printError(problems);
  host::restoreWriteFailureSignals();

  std::string failure;
  const pc::StartFailure outcome = next.image->start(next.fileName, next.handover, failure);

  // After a failed start the intro's terminal is back, for the run-time's report.
  host::ignoreWriteFailureSignals();
  reportTerminal(views.terminal.resume(&terminalErr), terminalErr);
  try {
    console::raiseStartFailure(next, outcome, failure);
  } catch (const console::RuntimeError& e) {
    return intro::stoppedBy(runtime, e);
  }
}

// Ends the run on its error: the report on the stand-in's screen, the terminal given back,
// and the report repeated on standard error, where it shows.
int reportStop(const intro::Ending& ending, console::Runtime& runtime, Views& views) {
  // The pictures keep the last screen of the intro, not the report or the cleared screen.
  std::string problems;
  std::string terminalErr;
  const bool picturesWritten =
      views.pictures.finish(views.machine.video, app::RunEnding::Error, &problems);
  console::reportFatalError(runtime, *ending.error);
  reportTerminal(views.terminal.restore(&terminalErr), terminalErr);
  printError(ending.reportLine + "\n" + ending.errorText());
  if (!picturesWritten) printError(problems);
  if (isMissingFile(*ending.error)) {
    printError("K7.ASC and MAIN.GLX are looked up in the current folder, " +
               console::shownText(currentFolder()));
  }
  return kFatalError;
}

}  // namespace

int main(int argc, char** argv) {
  // A closed standard output gets a stand-in, which no picture may be written to; a closed
  // standard input one that --check must not take for an empty text.
  const bool standardInputClosed = !host::isOpenDescriptor(STDIN_FILENO);
  const bool standardOutputClosed = !host::isOpenDescriptor(STDOUT_FILENO);
  host::openClosedStandardDescriptors();
  int exitStatus = 0;
  auto parsed = app::parseIntroOptions(argc, argv, &exitStatus);
  if (!parsed) return app::exitAfterOutput("intro", exitStatus);
  app::IntroOptions& options = *parsed;
  options.pictures.standardOutputClosed = standardOutputClosed;
  if (options.check) {
    const host::Charset charset = options.charset.value_or(host::localeCharset());
    return app::exitAfterOutput(
        "intro", app::runTextCheck(options.checkFile, charset, std::cout, standardInputClosed));
  }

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
  options.pictures.encodeInPauses = !options.instant;
  const auto pictures = app::PictureOutputs::open(options.pictures, clock, &why);
  if (!pictures) {
    printError(why);
    return kUsageError;
  }
  if (options.plain && pictures->usesStandardOutput()) {
    printError(
        "--plain writes the intro's words to standard output, where a picture goes too: give "
        "the picture a file name");
    return kUsageError;
  }
  const host::TerminalRequest terminalRequest{.allowed = !pictures->usesStandardOutput(),
                                              .plain = options.plain,
                                              .graphics = options.graphics,
                                              .style = options.pictures.style,
                                              .scale = options.scale,
                                              .displayClass = options.display,
                                              .listenToTheEnd = !options.instant};
  host::UserTerminal terminal(STDIN_FILENO, STDOUT_FILENO,
                              host::readTerminalEnvironment(options.charset), terminalRequest);
  if (!pictures->attach(runtime, recordingDepth(), &why)) {
    std::string terminalErr;
    reportTerminal(terminal.restore(&terminalErr), terminalErr);
    printError(why);
    return kUsageError;
  }
  terminal.attach(runtime);
  if (!options.instant) terminal.listenInPauses(realClock);
  intro::Intro state(runtime, inheritedBlock());

  Views views{machine, *pictures, terminal};
  try {
    intro::Ending ending = intro::play(state);
    if (ending.next) ending = startNext(*ending.next, runtime, views);
    return reportStop(ending, runtime, views);
  } catch (const std::exception& e) {
    std::string terminalErr;
    reportTerminal(terminal.restore(&terminalErr), terminalErr);
    printError(e.what());
    return kFatalError;
  }
}

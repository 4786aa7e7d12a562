// intro: plays the diskette's start-up intro on the stand-in PC, then starts MAIN.GLX.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>
#include <string>

#include "console/fatal_report.h"
#include "console/runtime.h"
#include "host/exec_loader.h"
#include "host/handover_env.h"
#include "host/host_disk.h"
#include "host/real_clock.h"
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
  host::ExecLoader loader([] {}, [] {});
  pc::Machine machine(displayClass, clock, disk, loader, !options.noCoprocessor);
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
    std::cerr << line << "\n"
              << "intro: " << console::errorDescription(e.number())
              << (e.detail().empty() ? "" : " (" + e.detail() + ")") << "\n";
    return kFatalError;
  }
}

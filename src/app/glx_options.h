#pragma once

#include <optional>
#include <string>

namespace app {

// glx pack: what to pack, where, and how.
struct PackOptions {
  std::string payload;
  std::string output;  // - is standard output
  bool needsCoprocessor = false;
  bool force = false;  // pack a payload the intro would refuse
};

// The one subcommand glx's command line asks for, with its words.
struct GlxCommand {
  enum class Kind { Pack, Info, Text };
  Kind kind = Kind::Info;
  PackOptions pack;
  std::string infoPath;    // glx info FILE
  std::string textInput;   // glx text IN (- is standard input)
  std::string textOutput;  // glx text -o OUT (- is standard output)
};

// Parses glx's command line. Nothing when the program ends here, with its exit status in
// `exitStatus`: 0 after --help or --version (printed on standard output), kUsageError after
// a message on standard error for a wrong command line.
std::optional<GlxCommand> parseGlxCommand(int argc, char** argv, int* exitStatus);

}  // namespace app

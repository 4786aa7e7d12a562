/*
 * Fills one GlxCommand from the command line: CLI11 stores each subcommand's words straight into
 * that struct while it parses, and the subcommand it met then sets the kind. A first word that
 * names no subcommand is caught before the parse and gets a message of its own. Each early end
 * sets the exit status before it returns nothing.
 */
#include "app/glx_options.h"

#include <CLI/CLI.hpp>

#include "app/command_line.h"
#include "app/usage_exit.h"
#include "console/shown_text.h"

namespace app {

namespace {

// The subcommand named first on the command line when it is none of `app`'s; nothing if
// the first word is an option or a known subcommand.
std::optional<std::string> unknownSubcommand(CLI::App& app, int argc, char** argv) {
  // The count comes first, as there is no word to look at without it. An empty first word passes
  // this test, since its first character is the closing zero, and goes on to the lookup.
  if (argc < 2 || argv[1][0] == '-') return std::nullopt;
  const std::string word = argv[1];
  // The filter that accepts everything matters: without one, CLI11 lists only the subcommands
  // already parsed, and at this point there are none.
  for (const CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
    if (command->check_name(word)) return std::nullopt;
  }
  return word;
}

}  // namespace

std::optional<GlxCommand> parseGlxCommand(int argc, char** argv, int* exitStatus) {
  GlxCommand command;
  CLI::App app{
      "Packs programs into GLX program files, checks GLX files, and converts texts into\n"
      "the intro's code page 437 text.",
      "glx"};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("glx ") + INTRO_VERSION);

  PackOptions& packOptions = command.pack;
  auto* packCommand = app.add_subcommand("pack",
                                         "Writes PAYLOAD (an ELF program for this machine or\n"
                                         "a #! script) as a GLX file");
  packCommand->add_option("PAYLOAD", packOptions.payload, "The program to pack")->required();
  packCommand
      ->add_option("-o,--output", packOptions.output,
                   "The GLX file to write (- for standard output)")
      ->required();
  packCommand->add_flag("--needs-coprocessor", packOptions.needsCoprocessor,
                        "Mark the program as needing a numeric coprocessor");
  packCommand->add_flag("--force", packOptions.force,
                        "Pack a payload that the intro would refuse to start");

  auto* infoCommand = app.add_subcommand("info",
                                         "Shows a GLX file's header and whether the intro\n"
                                         "would start it (exit status 0 if so)");
  infoCommand->add_option("FILE", command.infoPath, "The GLX file to check (- for standard input)")
      ->required();

  auto* textCommand = app.add_subcommand("text",
                                         "Converts IN, a UTF-8 text with Unix line ends, into\n"
                                         "a code page 437 text with CR LF line ends, as the\n"
                                         "intro reads K7.ASC");
  textCommand->add_option("IN", command.textInput, "The text to convert (- for standard input)")
      ->required();
  textCommand
      ->add_option("-o,--output", command.textOutput, "The file to write (- for standard output)")
      ->required();

  // Searches the subcommands defined above, so it must follow them, and comes before the parse:
  // 'glx pakc a' ends here, while 'glx --help' starts with a dash and goes on to CLI11.
  if (const auto word = unknownSubcommand(app, argc, argv)) {
    printError("glx", "unknown subcommand '" + console::shownText(*word) +
                          "'\nTry 'glx --help' for more information.");
    *exitStatus = kUsageError;
    return std::nullopt;
  }
  try {
    // CLI11 throws for --help and --version too, so usageExit settles their status as well as that
    // of real errors.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    *exitStatus = usageExit(app, e, "glx");
    return std::nullopt;
  }
  // Exactly one subcommand was required, so when it is neither pack nor text it is info.
  if (packCommand->parsed()) {
    command.kind = GlxCommand::Kind::Pack;
  } else if (textCommand->parsed()) {
    command.kind = GlxCommand::Kind::Text;
  } else {
    command.kind = GlxCommand::Kind::Info;
  }
  return command;
}

}  // namespace app

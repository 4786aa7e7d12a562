/*
 * Turns the intro's command line into IntroOptions in two steps. While CLI11 parses, flags and
 * picture file names go straight into the options, but the display, charset, graphics and check
 * words wait in ParsedWords. After a parse without errors, parseIntroOptions refuses --check
 * together with pictures or with an empty file name, and converts the waiting words to their enum
 * values. Each early end sets the exit status and returns nothing.
 */
#include "app/intro_options.h"

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/usage_exit.h"
#include "render/picture_style.h"

namespace app {

namespace {

// --monitor, --aspect and --scale: how the screenshot and the animations are drawn.
void addPictureStyleOptions(CLI::App& app, render::PictureStyle& style, std::optional<int>& scale) {
  std::vector<std::string> names;
  for (const auto monitor :
       {render::Monitor::Green, render::Monitor::Amber, render::Monitor::White}) {
    names.emplace_back(render::monitorName(monitor));
  }
  // The transform runs before the callback and replaces the word with its spelling in `names`, so
  // 'AMBER' arrives as monitorName wrote it. The dereference relies on that: parseMonitorName must
  // know each name in the list.
  app.add_option_function<std::string>(
         "--monitor",
         [&style](const std::string& name) { style.monitor = *render::parseMonitorName(name); },
         "Phosphor of the monochrome monitor of mda,\n"
         "hercules and ega-mono in pictures, recordings and\n"
         "a terminal with colours (default green)")
      ->transform(CLI::IsMember(names, CLI::ignore_case))
      ->type_name("PHOSPHOR");
  app.add_flag("--aspect", style.aspect,
               "Stretch pictures to the monitor's 4:3 by repeating\n"
               "rows: 720 x 400 and 720 x 350 become 720 x 540,\n"
               "640 x 400, 350 and 200 become 640 x 480");
  // The range is in the words; CLI11 would add its own "INT in [1 - 4]" to the name. Only
  // plain digits count: CLI11's own number parsing also takes "0x2" and "1e0".
  app.add_option_function<std::string>(
         "--scale",
         [&style, &scale](const std::string& digits) {
           // The check below runs before this callback, so stoi sees a single digit and cannot
           // throw. The number is kept twice: `scale` stays empty without the option, which tells
           // "not given" from an explicit 1, while the style needs a plain number.
           scale = std::stoi(digits);
           style.scale = *scale;
         },
         "Enlarge pictures N times (1 to 4, default 1; in\n"
         "the terminal the largest that fits) by whole\n"
         "pixels, after --aspect")
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            // With a maximum of 4 the last digit allowed is '0' + 4, which is '4': '1' to '4'
            // pass, and '0', '5', '04' and an empty word fail. Comparing one character works only
            // while the maximum is at most 9.
            const bool digit = text.size() == 1 && text[0] >= '1' &&
                               text[0] <= static_cast<char>('0' + render::kMaxScale);
            // To CLI11 an empty string from a validator means the word is accepted; other text is
            // the error message.
            if (digit) return {};
            return text + " is not a whole number from 1 to " + std::to_string(render::kMaxScale);
          },
          ""))
      ->type_name("N");
}

// What --check holds when it is given without a FILE: no name from a command line can be it.
const std::string kNoCheckFile(1, '\0');

// What CLI11 fills in; turned into IntroOptions once the command line is parsed.
struct ParsedWords {
  // These defaults are converted like typed words, so each must be a name its parser knows. The
  // charset has none: empty means that the option was not given.
  std::string display = "vga";
  std::string charset;
  std::string graphics = "auto";
  std::string checkFile;  // kNoCheckFile: the K7.ASC the intro would read
};

// CLI11 keeps references to `options` and `words` and writes through them during the parse, so
// both must outlive it and stay where they are.
void defineOptions(CLI::App& app, IntroOptions& options, ParsedWords& words) {
  app.set_version_flag("--version", std::string("intro ") + INTRO_VERSION);
  std::vector<std::string> classNames;
  // The accepted names come from the table of classes itself, so a class added there is offered
  // here without a second list.
  for (const auto& c : pc::kClassNames) classNames.emplace_back(c.name);
  app.add_option("--display", words.display, "Display adapter of the stand-in PC")
      ->transform(CLI::IsMember(classNames, CLI::ignore_case))
      ->default_val("vga");
  app.add_flag("--instant", options.instant,
               "Run on a virtual clock: no waiting, the same ticks\ncounted");
  app.add_flag("--no-coprocessor", options.noCoprocessor,
               "The stand-in PC has no numeric coprocessor");
  // Unlike the transform of --display, a check leaves the word as it was typed: 'ASCII' is
  // accepted and reaches parseCharset in capitals. The same goes for --graphics.
  app.add_option("--charset", words.charset,
                 "How characters reach the terminal: utf-8, acs\n"
                 "(its line-drawing set, ASCII for the rest) or\n"
                 "ascii; by default the locale decides")
      ->type_name("NAME")
      ->check(CLI::IsMember(host::charsetNames(), CLI::ignore_case));
  app.add_flag("--plain", options.plain,
               "Write the intro's words as plain lines as they\n"
               "appear, without escape sequences, to any output");
  app.add_option("--graphics", words.graphics,
                 "How the screen is drawn in the terminal: as the\n"
                 "adapter's picture in kitty's graphics protocol,\n"
                 "sixel or iTerm2's inline images, or as cells of\n"
                 "text; auto asks the terminal")
      ->type_name("MODE")
      ->check(CLI::IsMember(host::graphicsModeNames(), CLI::ignore_case))
      ->default_val("auto");
  app.add_option("--screenshot", options.pictures.screenshot,
                 "Write the finished screen as a PNG picture, as the\n"
                 "display adapter drew it: its cells, font and size")
      ->type_name("FILE.png");
  app.add_option("--gif", options.pictures.gif,
                 "Write the whole animation as a GIF picture, drawn\n"
                 "the same way: a frame each time the screen stands\n"
                 "still, shown for as long as it stands")
      ->type_name("FILE.gif");
  app.add_option("--webp", options.pictures.webp,
                 "Write the same animation as a lossless animated\n"
                 "WebP picture, frame for frame")
      ->type_name("FILE.webp");
  app.add_option("--record", options.pictures.recording,
                 "Write an asciicast v2 recording of the terminal,\n"
                 "with the intro's own timing")
      ->type_name("FILE.cast");
  addPictureStyleOptions(app, options.pictures.style, options.scale);
  // FILE may be left out, and CLI11 then stores the default string, so three cases stay apart: a
  // bare --check gives kNoCheckFile, --check with a name gives that name, and an empty name stays
  // empty.
  app.add_option("--check", words.checkFile,
                 "Do not play: check the intro text FILE (default\n"
                 "K7.ASC) and report what shows, where, and what\n"
                 "needs a look")
      ->expected(0, 1)
      ->default_str(kNoCheckFile)
      ->option_text("[FILE]");
}

}  // namespace

std::optional<IntroOptions> parseIntroOptions(int argc, char** argv, int* exitStatus) {
  IntroOptions options;
  ParsedWords words;
  CLI::App app{
      "Plays the diskette's start-up intro on a stand-in PC in this terminal, then\n"
      "starts the diskette's next program, MAIN.GLX, from the current directory. The\n"
      "intro needs a terminal of 80 x 25: a smaller window is asked to grow, or shows\n"
      "what fits.",
      "intro"};
  defineOptions(app, options, words);
  app.footer(
      "Files, in the current directory (letter case does not matter):\n"
      "  K7.ASC    the intro text: lines 1-16 are shown\n"
      "  MAIN.GLX  the next program, started in place of the intro\n"
      "Picture files: - is standard output; a device or a FIFO is written in place.\n"
      "Exit status: that of the next program; 1 after a run-time error (reported on\n"
      "standard error); 2 for a wrong command line or a picture file that cannot be\n"
      "written; 128 + n after signal n.");
  try {
    // CLI11 throws for --help and --version as well as for wrong words; usageExit turns each into
    // the exit status. The conversions below therefore run only on words that passed their checks.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    *exitStatus = usageExit(app, e, "intro");
    return std::nullopt;
  }
  // The count is what tells whether --check was given, because checkFile is empty both without the
  // option and with an empty name.
  options.check = app.count("--check") > 0;
  // A check returns from main before any picture file is opened, so a picture asked for with it
  // would silently not appear. One such option is enough: '--check --gif a.gif' counts 1 and is
  // refused.
  if (options.check &&
      app.count("--screenshot") + app.count("--gif") + app.count("--webp") + app.count("--record") >
          0) {
    printError("intro", "--check plays nothing, so it writes no pictures");
    *exitStatus = kUsageError;
    return std::nullopt;
  }
  // The checks above let only names these parsers know through.
  options.display = *pc::parseClassName(words.display);
  // Without the option the charset stays unset, and the locale is asked later.
  if (!words.charset.empty()) options.charset = host::parseCharset(words.charset);
  // The word is never empty here, as it starts as 'auto', so it needs no test like the charset's.
  options.graphics = *host::parseGraphicsMode(words.graphics);
  if (options.check && words.checkFile.empty()) {
    printError("intro", "--check: an empty file name");
    *exitStatus = kUsageError;
    return std::nullopt;
  }
  // A bare --check leaves checkFile unset, which stands for the K7.ASC the intro reads; the marker
  // itself must not get out as a file name.
  if (options.check && words.checkFile != kNoCheckFile) options.checkFile = words.checkFile;
  return options;
}

}  // namespace app

#pragma once

#include <optional>
#include <string>

#include "app/picture_outputs.h"
#include "host/ask/charset.h"
#include "host/ask/graphics_mode.h"
#include "pc/display_class.h"

namespace app {

// What intro's command line asks for.
struct IntroOptions {
  pc::DisplayClass display = pc::DisplayClass::Vga;
  bool instant = false;                  // the virtual clock
  bool noCoprocessor = false;            // the stand-in PC has no numeric coprocessor
  std::optional<host::Charset> charset;  // nothing: the locale decides
  bool plain = false;                    // the words as plain lines, whatever the output is
  host::GraphicsMode graphics = host::GraphicsMode::Auto;  // how the terminal shows the screen
  PictureFiles pictures;                 // their style's scale is --scale's, 1 without it
  std::optional<int> scale;              // --scale: the terminal's picture too, where it fits
  bool check = false;                    // --check: check the intro text, play nothing
  std::optional<std::string> checkFile;  // --check's FILE; nothing: the K7.ASC the intro reads
};

// Parses intro's command line. Nothing when the program ends here, with its exit status in
// `exitStatus`: 0 after --help or --version (printed on standard output), kUsageError after
// a message on standard error for a wrong command line.
std::optional<IntroOptions> parseIntroOptions(int argc, char** argv, int* exitStatus);

}  // namespace app

/*
 * Turns what is known of a terminal (its type, environment, window and replies) into a profile for
 * drawing, and decides beforehand which questions are worth sending it. The environment and window
 * readers gather facts from the process and the kernel; burstQuestions picks the questions from
 * such facts, and profileOf derives the profile once replies are among them. Both go through the
 * same colour depth rule, so the terminal's name is asked for where it could still change the
 * depth. A picture that cannot be shown falls back to text cells.
 */
#include "host/draw/terminal_profile.h"

#include <cstdlib>

namespace host {

namespace {

// A variable set to nothing stays an empty string, distinct from an unset one, which becomes
// nullopt.
std::optional<std::string> valueOf(const char* value) {
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// The pointer borrows from the optional's own string, so it holds only while that optional lives
// unchanged.
const char* orNull(const std::optional<std::string>& value) {
  return value ? value->c_str() : nullptr;
}

ColourDepth depthOf(const TerminalFacts& facts, const TerminalType& type, Multiplexer multiplexer) {
  const TerminalEnvironment& env = facts.environment;
  const ColourDepth depth = colourDepthFor(orNull(env.noColour), orNull(env.colourTerm), type);
  // The name can raise eight colours to sixteen; any other depth stands as it was found.
  if (depth == ColourDepth::Colours8 && hasSixteenColours(facts.replies.version, multiplexer)) {
    return ColourDepth::Colours16;
  }
  return depth;
}

Charset charsetFor(const TerminalFacts& facts, const TerminalType& type,
                   const TerminalCodes& codes) {
  const Charset wanted = facts.environment.charset;
  // A terminal limited to seven bits keeps a wish for Ascii, but any other charset becomes
  // LineDrawing.
  if (!showsOnlySevenBits(type, codes.ansiSequences()) || wanted == Charset::Ascii) return wanted;
  return Charset::LineDrawing;
}

// The protocol the facts point to, or Cells, with the reason in `notices` when a picture
// was asked for or found and does not fit.
GraphicsMode graphicsFor(const TerminalFacts& facts, const PictureRequest& request,
                         TerminalProfile& profile) {
  if (request.mode == GraphicsMode::Cells || !profile.codes.ansiSequences()) {
    return GraphicsMode::Cells;
  }
  // These two checks bind Auto alone: a protocol asked for by name is tried even without readable
  // answers or inside a multiplexer.
  if (request.mode == GraphicsMode::Auto && !facts.answersReadable) return GraphicsMode::Cells;
  if (request.mode == GraphicsMode::Auto && profile.multiplexer != Multiplexer::None) {
    return GraphicsMode::Cells;
  }
  const GraphicsMode mode = request.mode == GraphicsMode::Auto
                                ? chooseGraphics(facts.replies, facts.environment.term.value_or(""))
                                : request.mode;
  if (mode == GraphicsMode::Cells) return mode;
  const ScaleChoice choice = choosePictureScale(request.picture, request.scale, profile.window,
                                                pictureLimitFor(mode, facts.replies));
  // Scale 0 means no scale fits. The profile's picture size and scale are then left untouched, and
  // the note gives the reason.
  if (choice.scale == 0) {
    profile.notices += "intro: drawn as text, not as a picture (" +
                       std::string(graphicsModeName(mode)) + "): " + choice.note + "\n";
    return GraphicsMode::Cells;
  }
  if (!choice.note.empty()) profile.notices += "intro: " + choice.note + "\n";
  profile.pictureScale = choice.scale;
  // The size is in scaled pixels: a 640 x 400 picture at scale 2 is stored as 1280 x 800.
  profile.picture = {request.picture.width * choice.scale, request.picture.height * choice.scale};
  return mode;
}

}  // namespace

TerminalEnvironment readTerminalEnvironment(std::optional<Charset> asked) {
  TerminalEnvironment env;
  env.term = valueOf(std::getenv("TERM"));
  env.noColour = valueOf(std::getenv("NO_COLOR"));
  env.colourTerm = valueOf(std::getenv("COLORTERM"));
  // Being set is what counts here, even with an empty value.
  env.insideScreen = std::getenv("STY") != nullptr;
  env.charset = asked.value_or(localeCharset());
  return env;
}

KernelWindow readKernelWindow(int fd) {
  const PixelGeometry g = windowGeometry(fd);
  KernelWindow window{g.rows, g.columns, 0, 0};
  // The kernel's pixels as whole cells, which is all the geometry keeps of them.
  window.xPixels = g.width;
  window.yPixels = g.height;
  return window;
}

TerminalProfile profileOf(const TerminalFacts& facts, const PictureRequest& request) {
  TerminalProfile profile;
  profile.type = facts.type;
  profile.typeProblem = facts.typeProblem;
  // An unknown type is replaced by a default one, so every later step has a type to read.
  const TerminalType type = facts.type.value_or(TerminalType{});
  profile.drawsScreen = type.addressesCursor;
  profile.codes = TerminalCodes::fromType(type);
  profile.multiplexer = multiplexerOf(facts.environment.insideScreen, facts.replies);
  profile.depth = depthOf(facts, type, profile.multiplexer);
  profile.glyphs = GlyphSet::forCharset(charsetFor(facts, type, profile.codes), type);
  profile.boldBrightens = type.bold;
  profile.name = facts.replies.version;
  profile.window =
      pixelGeometry(facts.window.rows, facts.window.columns, facts.window.xPixels,
                    facts.window.yPixels, facts.replies.cellWidth, facts.replies.cellHeight);
  profile.graphicsWidthLimit = facts.replies.graphicsWidthLimit;
  profile.graphicsHeightLimit = facts.replies.graphicsHeightLimit;
  profile.synchronizedOutput = facts.replies.synchronizedOutput;
  // This comes last because it reads the codes, multiplexer and window already stored in the
  // profile, and adds the picture's size and any notices to it.
  profile.graphics = graphicsFor(facts, request, profile);
  return profile;
}

std::optional<TerminalQuestions> burstQuestions(const TerminalFacts& facts,
                                                const PictureRequest& request) {
  if (!facts.type || !facts.type->addressesCursor || !facts.answersReadable) return std::nullopt;
  const TerminalType& type = *facts.type;
  if (!TerminalCodes::fromType(type).ansiSequences()) return std::nullopt;
  const bool strings = takesStringQueries(type);
  // No replies are passed, so the environment alone decides here; profileOf passes them and may
  // still find a multiplexer.
  const Multiplexer multiplexer = multiplexerOf(facts.environment.insideScreen, {});
  // An 8-colour type may be a terminal with sixteen: its name, or DA2 for GNU screen.
  const bool nameCounts = depthOf(facts, type, multiplexer) == ColourDepth::Colours8;
  // The zeros stand for a cell size not yet told: if the kernel's own pixels suffice, the cell
  // size need not be asked.
  const bool knowsPixels = pixelGeometry(facts.window.rows, facts.window.columns,
                                         facts.window.xPixels, facts.window.yPixels, 0, 0)
                               .known();
  // Inside GNU screen the picture is cells whatever the terminal outside shows, and screen
  // takes kitty's APC query for its status line, which it puts in the outer window's title.
  const GraphicsMode mode = request.mode == GraphicsMode::Auto && multiplexer != Multiplexer::None
                                ? GraphicsMode::Cells
                                : request.mode;
  TerminalQuestions q;
  q.version = nameCounts;
  q.secondaryAttributes = nameCounts;
  switch (mode) {
    // Text cells need no picture answers, but the two name questions set above still go out on an
    // eight-colour type.
    case GraphicsMode::Cells:
      break;
    case GraphicsMode::Auto:
      q.kittyGraphics = strings;
      // Auto chooses its protocol from the replies, so the name is asked for at every depth.
      q.version = true;
      q.cellSize = !knowsPixels;
      q.graphicsLimit = strings;
      q.synchronizedOutput = strings;
      break;
    default:
      q.cellSize = !knowsPixels;
      q.graphicsLimit = strings && mode == GraphicsMode::Sixel;
      q.synchronizedOutput = strings;
      break;
  }
  if (q == TerminalQuestions{}) return std::nullopt;
  return q;
}

}  // namespace host

/*
 * Turns what is known of the terminal into the choices the drawing code reads. The environment is
 * read into the facts first; burstQuestions then picks, from facts that need no reply, what is
 * worth asking. profileOf builds the whole profile from the facts with whatever replies they hold,
 * so it can be called again when they change. Both share the helper for colour depth, so a
 * question is asked only where its answer could alter the result.
 */
#include "host/ask/terminal_profile.h"

#include <cstdlib>

namespace host {

namespace {

// Copies the text, so the facts do not depend on getenv's storage, and keeps an unset variable
// apart from an empty one.
std::optional<std::string> valueOf(const char* value) {
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// The pointer is valid only while `value` lives and is unchanged.
const char* orNull(const std::optional<std::string>& value) {
  return value ? value->c_str() : nullptr;
}

ColourDepth depthOf(const TerminalFacts& facts, const TerminalType& type,
                    const TerminalIdentity& identity) {
  const TerminalEnvironment& env = facts.environment;
  return colourDepthFor(orNull(env.noColour), orNull(env.colourTerm), type,
                        identity.traits.sixteenColours);
}

TerminalIdentity identityOf(const TerminalFacts& facts) {
  return identifyTerminal(facts.environment.term.value_or(""), facts.environment.insideScreen,
                          facts.replies);
}

Charset charsetFor(const TerminalFacts& facts, const TerminalType& type) {
  const Charset wanted = facts.environment.charset;
  // A seven-bit type cannot show UTF-8 or Latin1, so both become LineDrawing; Ascii is kept, as it
  // needs nothing more.
  if (!showsOnlySevenBits(type) || wanted == Charset::Ascii) return wanted;
  return Charset::LineDrawing;
}

// The protocol the facts point to, or Cells, with the reason in `notices` when a picture
// was asked for or found and does not fit.
GraphicsMode graphicsFor(const TerminalFacts& facts, const PictureRequest& request,
                         TerminalProfile& profile) {
  // Cells chosen here and in the next test leave no notice, as no picture was tried.
  if (request.mode == GraphicsMode::Cells || !profile.ansiSequences) return GraphicsMode::Cells;
  // Only Auto depends on the answers; a protocol named by the user goes on without them.
  if (request.mode == GraphicsMode::Auto && !facts.answersReadable) return GraphicsMode::Cells;
  // A named protocol is not checked against the replies or the multiplexer, only for size below.
  const GraphicsMode mode = request.mode == GraphicsMode::Auto
                                ? chooseGraphics(facts.replies, profile.identity)
                                : request.mode;
  if (mode == GraphicsMode::Cells) return mode;
  const ScaleChoice choice = choosePictureScale(request.picture, request.scale, profile.window,
                                                pictureLimitFor(mode, facts.replies));
  if (choice.scale == 0) {
    profile.notices += "intro: drawn as text, not as a picture (" +
                       std::string(graphicsModeName(mode)) + "): " + choice.note + "\n";
    return GraphicsMode::Cells;
  }
  if (!choice.note.empty()) profile.notices += "intro: " + choice.note + "\n";
  profile.pictureScale = choice.scale;
  // The size is stored already scaled: 640 x 400 at scale 2 becomes 1280 x 800.
  profile.picture = {request.picture.width * choice.scale, request.picture.height * choice.scale};
  return mode;
}

}  // namespace

TerminalEnvironment readTerminalEnvironment(std::optional<Charset> asked) {
  TerminalEnvironment env;
  env.term = valueOf(std::getenv("TERM"));
  env.noColour = valueOf(std::getenv("NO_COLOR"));
  env.colourTerm = valueOf(std::getenv("COLORTERM"));
  // Being set is enough here, even to an empty value.
  env.insideScreen = std::getenv("STY") != nullptr;
  env.charset = asked.value_or(localeCharset());
  return env;
}

TerminalProfile profileOf(const TerminalFacts& facts, const PictureRequest& request) {
  TerminalProfile profile;
  profile.type = facts.type;
  profile.typeProblem = facts.typeProblem;
  // An unknown type is judged by the defaults of TerminalType, while profile.type stays empty so
  // that readers can still tell.
  const TerminalType type = facts.type.value_or(TerminalType{});
  profile.drawsScreen = type.addressesCursor;
  profile.ansiSequences = takesAnsiSequences(type);
  profile.identity = identityOf(facts);
  profile.depth = depthOf(facts, type, profile.identity);
  profile.charset = charsetFor(facts, type);
  profile.boldBrightens = type.bold;
  profile.window =
      pixelGeometry(facts.window.rows, facts.window.columns, facts.window.xPixels,
                    facts.window.yPixels, facts.replies.cellWidth, facts.replies.cellHeight);
  profile.synchronizedOutput = facts.replies.synchronizedOutput;
  // Must follow ansiSequences, identity and window, which graphicsFor reads from the profile; it
  // also fills in the scale, picture size and notices. kittyFrames in turn needs its result.
  profile.graphics = graphicsFor(facts, request, profile);
  profile.kittyFrames =
      profile.graphics == GraphicsMode::Kitty && profile.identity.traits.kittyFrames;
  return profile;
}

std::optional<TerminalQuestions> burstQuestions(const TerminalFacts& facts,
                                                const PictureRequest& request) {
  // Without a reader for the answers, replies would be left in the terminal's input.
  if (!facts.type || !facts.type->addressesCursor || !facts.answersReadable) return std::nullopt;
  const TerminalType& type = *facts.type;
  if (!takesAnsiSequences(type)) return std::nullopt;
  // Before any reply: who TERM and STY say the terminal is.
  const TerminalIdentity identity =
      identifyTerminal(facts.environment.term.value_or(""), facts.environment.insideScreen, {});
  if (!identity.traits.answersQueries) return std::nullopt;
  const bool strings = takesStringQueries(type);
  // An 8-colour type may be a terminal with sixteen: its name, or DA2 for GNU screen.
  const bool nameCounts = depthOf(facts, type, identity) == ColourDepth::Colours8;
  // The zeros stand for no cell-size reply, so this tells whether the winsize alone gives the
  // pixels; if so, the cell size need not be asked.
  const bool knowsPixels = pixelGeometry(facts.window.rows, facts.window.columns,
                                         facts.window.xPixels, facts.window.yPixels, 0, 0)
                               .known();
  // Inside a multiplexer the picture is cells whatever the terminal outside shows, and GNU
  // screen takes kitty's APC query for its status line, which it puts in the outer window's
  // title.
  const GraphicsMode mode =
      request.mode == GraphicsMode::Auto && identity.traits.multiplexer != Multiplexer::None
          ? GraphicsMode::Cells
          : request.mode;
  TerminalQuestions q;
  // With NO_COLOR set, or 24-bit colour granted by COLORTERM, the depth is not Colours8 and the
  // name could not change it.
  q.version = nameCounts;
  q.secondaryAttributes = nameCounts;
  switch (mode) {
    case GraphicsMode::Cells:
      break;
    case GraphicsMode::Auto:
      q.kittyGraphics = strings;
      // Asked whatever the colours, as chooseGraphics also needs the terminal's identity to find
      // inline images.
      q.version = true;
      q.cellSize = !knowsPixels;
      q.graphicsLimit = strings;
      q.synchronizedOutput = strings;
      break;
    // A protocol named by the user: whether kitty graphics are supported is not asked, as the
    // answer would not change the mode.
    default:
      q.cellSize = !knowsPixels;
      q.graphicsLimit = strings && mode == GraphicsMode::Sixel;
      q.synchronizedOutput = strings;
      break;
  }
  // queryBurst ends with a device attributes query even when no question is set, so an empty set
  // must be returned as nothing to avoid a pointless burst.
  if (q == TerminalQuestions{}) return std::nullopt;
  return q;
}

}  // namespace host

#include "host/draw/graphics_view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "host/ask/picture_fit.h"
#include "host/draw/sixel_encoder.h"
#include "render/pc_palette.h"
#include "support/base64.h"
#include "support/read_png.h"
#include "support/screen_picture.h"
#include "support/sixel_decode.h"
#include "support/string_sink.h"

namespace {

using host::GraphicsMode;
using render::kPcPalette;

using testing_support::base64Decode;
using testing_support::StringSink;

// A window of 100 x 40 cells of 10 x 19 pixels, as kitty's default font gives.
const host::PixelGeometry kWindow = host::pixelGeometry(40, 100, 0, 0, 10, 19);

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The number after `key=` in a kitty command's keys.
int keyValue(const std::string& keys, const std::string& key) {
  const auto at = keys.find("," + key + "=");
  return at == std::string::npos ? -1 : std::atoi(keys.c_str() + at + key.size() + 2);
}

// Each kitty command of one write: its keys (of the first chunk) and the PNG its chunks
// carry.
struct KittyCommand {
  std::string keys;
  std::vector<unsigned char> png;
};
std::vector<KittyCommand> kittyCommands(const std::string& write) {
  std::vector<KittyCommand> commands;
  for (auto at = write.find("\x1b_G"); at != std::string::npos; at = write.find("\x1b_G", at + 1)) {
    const auto semicolon = write.find(';', at);
    const auto end = write.find("\x1b\\", semicolon);
    const std::string keys = write.substr(at + 3, semicolon - at - 3);
    if (!keys.starts_with("m=")) commands.push_back({"," + keys, {}});
    const auto bytes = base64Decode(write.substr(semicolon + 1, end - semicolon - 1));
    commands.back().png.insert(commands.back().png.end(), bytes.begin(), bytes.end());
  }
  return commands;
}

// The first still goes out whole as one kitty image, placed once; each later one as the
// rectangles that changed, written over the image's pixels where they go, so the picture
// shown is every pixel the screen's; a still equal to the one shown sends nothing.
TEST(GraphicsView, KittyPlacesThePictureOnceAndThenWritesOnlyWhatChanged) {
  StringSink sink;
  pc::VideoAdapter video(pc::DisplayClass::Vga);
  host::GraphicsView view(sink, GraphicsMode::Kitty, {}, kWindow);
  video.setCell(1, 1, {0xDB, 0x0C});
  view.pauseBegins(video, 5);
  view.pauseBegins(video, 3);
  video.setCell(1, 1, {0xDB, 0x0A});
  video.setCell(25, 80, {'x', 0x1E});
  view.pauseBegins(video, 5);

  ASSERT_EQ(sink.writes.size(), 2u);
  EXPECT_TRUE(sink.writes[0].starts_with("\x1b[0m\x1b[2J\x1b[H\x1b_Ga=T,f=100,i=1,p=1,q=2,C=1,"));
  EXPECT_EQ(count(sink.all, "a=T"), 1);
  const auto first = kittyCommands(sink.writes[0]);
  ASSERT_EQ(first.size(), 1u);
  render::Image shown = testing_support::readPngBytes(first[0].png, "kitty's PNG").image;
  ASSERT_EQ(shown.width, 720);
  ASSERT_EQ(shown.height, 400);
  EXPECT_EQ(shown.pixel(4, 4), kPcPalette[12]);  // cells count from 1

  // Two cells far apart: two small rectangles, not the picture between them. The cursor
  // is not moved for them.
  EXPECT_FALSE(sink.writes[1].starts_with("\x1b["));
  const auto parts = kittyCommands(sink.writes[1]);
  ASSERT_EQ(parts.size(), 2u);
  for (const KittyCommand& part : parts) {
    SCOPED_TRACE(part.keys);
    EXPECT_TRUE(part.keys.starts_with(",a=f,f=100,i=1,r=1,"));
    EXPECT_NE(part.keys.find(",X=1,q=2,"), std::string::npos);
    const render::Image pixels = testing_support::readPngBytes(part.png, "kitty's part").image;
    const int x = keyValue(part.keys, "x");
    const int y = keyValue(part.keys, "y");
    EXPECT_EQ(keyValue(part.keys, "s"), pixels.width);
    EXPECT_EQ(keyValue(part.keys, "v"), pixels.height);
    EXPECT_LE(pixels.width * pixels.height, 9 * 16);
    ASSERT_LE(x + pixels.width, shown.width);
    ASSERT_LE(y + pixels.height, shown.height);
    for (int row = 0; row < pixels.height; ++row) {
      std::copy_n(pixels.rgb.begin() + 3 * row * pixels.width, 3 * pixels.width,
                  shown.rgb.begin() + 3 * ((y + row) * shown.width + x));
    }
  }
  EXPECT_EQ(shown.rgb, testing_support::screenPicture(video).rgb);
  // 400 pixel rows of 19 cover 22 text rows: the next program starts on row 22.
  EXPECT_EQ(view.rowBelowPicture(), 22);
}

// A terminal that takes kitty's images but not its frames (Konsole) gets each still whole,
// under the same image, so that what it shows is every still's every pixel.
TEST(GraphicsView, KittyWithoutFramesGetsEachStillWhole) {
  StringSink sink;
  pc::VideoAdapter video(pc::DisplayClass::Vga);
  host::GraphicsView view(sink, GraphicsMode::Kitty, {}, kWindow, false);
  view.pauseBegins(video, 5);
  video.setCell(1, 1, {0xDB, 0x0C});
  view.pauseBegins(video, 5);
  video.setCell(25, 80, {'x', 0x1E});
  view.finish(video);
  ASSERT_EQ(sink.writes.size(), 3u);
  EXPECT_EQ(count(sink.all, "a=f"), 0);
  EXPECT_EQ(count(sink.all, "\x1b[2J"), 1);
  for (const std::string& write : sink.writes) {
    const auto commands = kittyCommands(write);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_TRUE(commands[0].keys.starts_with(",a=T,f=100,i=1,p=1,"));
  }
  const auto last = kittyCommands(sink.writes.back());
  EXPECT_EQ(testing_support::readPngBytes(last[0].png, "kitty's PNG").image.rgb,
            testing_support::screenPicture(video).rgb);
}

// After a repaint (a resize, a continue) the still goes out whole again, replacing the
// image; with synchronized output each still is drawn between its begin and end.
TEST(GraphicsView, KittyRepaintsWholeAndSynchronizesEachStill) {
  StringSink sink;
  pc::VideoAdapter video(pc::DisplayClass::Vga);
  host::GraphicsView view(sink, GraphicsMode::Kitty, {}, kWindow);
  view.setSynchronized(true);
  view.pauseBegins(video, 5);
  video.setCell(3, 3, {'A', 0x1F});
  view.pauseBegins(video, 5);
  view.paintAll(video);
  ASSERT_EQ(sink.writes.size(), 3u);
  for (const std::string& write : sink.writes) {
    EXPECT_TRUE(write.starts_with("\x1b[?2026h")) << write.substr(0, 20);
    EXPECT_TRUE(write.ends_with("\x1b[?2026l"));
    EXPECT_EQ(count(write, "\x1b[?2026"), 2);
  }
  EXPECT_EQ(count(sink.writes[1], "a=f"), 1);
  EXPECT_EQ(count(sink.writes[2], "\x1b[2J"), 1);
  const auto whole = kittyCommands(sink.writes[2]);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_TRUE(whole[0].keys.starts_with(",a=T,"));
  EXPECT_EQ(testing_support::readPngBytes(whole[0].png, "kitty's PNG").image.rgb,
            testing_support::screenPicture(video).rgb);
}

TEST(GraphicsView, InlineImagesCarryTheWholePng) {
  StringSink sink;
  pc::VideoAdapter video(pc::DisplayClass::Cga);
  host::GraphicsView view(sink, GraphicsMode::Iterm, {.aspect = true}, kWindow);
  video.setCell(25, 80, {0xDB, 0x0E});
  view.finish(video);
  ASSERT_EQ(sink.writes.size(), 1u);
  const std::string& out = sink.writes[0];
  const std::string head = "\x1b[0m\x1b[2J\x1b[H\x1b]1337;File=inline=1;size=";
  ASSERT_TRUE(out.starts_with(head));
  ASSERT_TRUE(out.ends_with("\a"));
  const auto colon = out.find(':');
  const auto png = base64Decode(out.substr(colon + 1, out.size() - colon - 2));
  EXPECT_EQ(std::to_string(png.size()), out.substr(head.size(), colon - head.size()));
  const auto shown = testing_support::readPngBytes(png, "inline PNG");
  EXPECT_EQ(shown.image.width, 640);
  EXPECT_EQ(shown.image.height, 480);
  EXPECT_EQ(shown.image.pixel(639, 479), kPcPalette[14]);
}

// After the first still only the text rows that changed are sent again, from the text row
// where they start; every pixel of the band is drawn in the picture's colours.
TEST(GraphicsView, SixelSendsOnlyTheRowsThatChanged) {
  StringSink sink;
  pc::VideoAdapter video(pc::DisplayClass::Vga);
  host::GraphicsView view(sink, GraphicsMode::Sixel, {}, kWindow);
  view.pauseBegins(video, 5);
  // Row 10 of the PC screen (from 1): pixel rows 144 to 159, inside text rows 7 (133-151)
  // and 8 (152-170) of 19 pixels, from 0; the cursor goes to row 8 counted from 1.
  video.setCell(10, 40, {0xDB, 0x09});
  view.pauseBegins(video, 5);

  ASSERT_EQ(sink.writes.size(), 2u);
  const std::string& band = sink.writes[1];
  ASSERT_TRUE(band.starts_with("\x1b[8H\x1bP")) << band.substr(0, 12);
  const auto picture = testing_support::decodeSixel(band.substr(4));
  ASSERT_EQ(picture.error, "");
  EXPECT_EQ(picture.width, 720);
  EXPECT_EQ(picture.height, 171 - 133);
  const render::Image expected = testing_support::screenPicture(video);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      ASSERT_TRUE(picture.isSet(x, y)) << x << "," << y;
      const render::Rgb want = expected.pixel(x, 133 + y);
      const render::Rgb got = picture.at(x, y);
      ASSERT_LE(std::abs(got.r - want.r), 2) << x << "," << y;
      ASSERT_LE(std::abs(got.g - want.g), 2) << x << "," << y;
      ASSERT_LE(std::abs(got.b - want.b), 2) << x << "," << y;
    }
  }
}

// Each of the 16 PC colours as a sixel register: whole percents, within 1 % a channel.
TEST(SixelEncoder, GivesEachColourWithinOnePercent) {
  render::IndexedImage image;
  image.width = 16;
  image.height = 6;
  image.palette.assign(kPcPalette.begin(), kPcPalette.end());
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) image.pixels.push_back(static_cast<std::uint8_t>(x));
  }
  std::string sixel;
  std::string err;
  ASSERT_TRUE(host::encodeSixel(image, 0, image.height, &sixel, &err)) << err;
  const auto picture = testing_support::decodeSixel(sixel);
  ASSERT_EQ(picture.error, "");
  ASSERT_EQ(picture.width, 16);
  ASSERT_EQ(picture.height, 6);
  for (int x = 0; x < 16; ++x) {
    SCOPED_TRACE(x);
    const render::Rgb pc = kPcPalette[static_cast<std::size_t>(x)];
    const render::Rgb got = picture.at(x, 3);
    EXPECT_LE(std::abs(got.r - pc.r), 2);
    EXPECT_LE(std::abs(got.g - pc.g), 2);
    EXPECT_LE(std::abs(got.b - pc.b), 2);
  }
  for (const auto& r : picture.registers) {
    EXPECT_LE(r.r, 100);
    EXPECT_LE(r.g, 100);
    EXPECT_LE(r.b, 100);
  }
}

TEST(SixelEncoder, RefusesRowsOutsideThePicture) {
  render::IndexedImage image{2, 2, {0, 0, 0, 0}, {render::Rgb{0, 0, 0}}};
  std::string sixel;
  std::string err;
  EXPECT_FALSE(host::encodeSixel(image, 1, 3, &sixel, &err));
  EXPECT_FALSE(err.empty());
}

struct FitCase {
  const char* name;
  render::PictureSize picture;
  host::PixelGeometry window;
  bool fits;
};

TEST(PictureFit, NeedsThePixelsAndATextRowBelow) {
  const FitCase cases[] = {
      {"vga in kitty's 100 x 40", {720, 400}, kWindow, true},
      {"vga in mlterm's 100 x 40 of 7 pixels",
       {720, 400},
       host::pixelGeometry(40, 100, 700, 560, 0, 0),
       false},
      {"xterm's winsize with its border",
       {720, 400},
       host::pixelGeometry(40, 100, 1004, 804, 0, 0),
       true},
      // 400 rows of 16 fill 25 text rows: the 26th is for the next program.
      {"exactly 25 rows", {720, 400}, host::pixelGeometry(25, 90, 900, 400, 0, 0), false},
      {"26 rows", {720, 400}, host::pixelGeometry(26, 90, 900, 416, 0, 0), true},
      {"no pixel size", {720, 400}, host::pixelGeometry(40, 100, 0, 0, 0, 0), false},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_EQ(host::pictureFits(c.picture, c.window, &why), c.fits) << why;
    EXPECT_EQ(why.empty(), c.fits);
  }
}

// The scale the terminal's picture is drawn at: the one asked for where it fits, else the
// largest that fits the window and the terminal's limit; none where not even 1x fits.
TEST(PictureFit, ChoosesTheLargestScaleTheWindowAndTheLimitHold) {
  // 200 x 50 cells of 10 x 20: a window of 2000 x 1000 pixels.
  const host::PixelGeometry big = host::pixelGeometry(50, 200, 2000, 1000, 0, 0);
  const host::PictureLimit none{};
  const host::PictureLimit xtermDefault{1000, 1000};
  struct ScaleCase {
    const char* name;
    render::PictureSize unscaled;
    std::optional<int> requested;  // nothing: the largest that fits
    host::PixelGeometry window;
    host::PictureLimit limit;
    int scale;
    const char* note;  // a part of the note; "" for none
  };
  const ScaleCase cases[] = {
      {"vga, largest, in 2000 x 1000", {720, 400}, std::nullopt, big, none, 2, ""},
      {"cga, largest, in 2000 x 1000", {640, 200}, std::nullopt, big, none, 3, ""},
      {"asked for and fits", {720, 400}, 1, big, none, 1, ""},
      {"asked for 3, 2 fits", {720, 400}, 3, big, none, 2, "--scale 3 does not fit: "},
      {"sixel's default limit", {720, 400}, std::nullopt, big, xtermDefault, 1, ""},
      {"asked past the limit",
       {720, 400},
       2,
       big,
       xtermDefault,
       1,
       "larger than the terminal shows (at most 1000 x 1000 pixels)"},
      {"a limit a 1x picture passes", {720, 400}, std::nullopt, big, {720, 400}, 1, ""},
      {"a limit below 1x", {720, 400}, std::nullopt, big, {640, 480}, 0, "at most 640 x 480"},
      {"asked for 2 in kitty's 100 x 40",
       {720, 400},
       2,
       kWindow,
       none,
       1,
       "--scale 2 does not fit"},
      {"nothing fits",
       {720, 400},
       std::nullopt,
       host::pixelGeometry(40, 100, 700, 560, 0, 0),
       none,
       0,
       "needs a window of at least 720 x "},
      // A terminal's absurd numbers: 65535 columns of a million pixels.
      {"absurd cells",
       {720, 400},
       std::nullopt,
       host::pixelGeometry(25, 65535, 0, 0, 1000000, 1000000),
       none,
       render::kMaxScale,
       ""},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const host::ScaleChoice choice =
        host::choosePictureScale(c.unscaled, c.requested, c.window, c.limit);
    EXPECT_EQ(choice.scale, c.scale);
    if (*c.note == '\0') {
      EXPECT_EQ(choice.note, "");
    } else {
      EXPECT_NE(choice.note.find(c.note), std::string::npos) << choice.note;
    }
  }
}

// Only sixel has a limit: the terminal's own where it gave one, else xterm's default.
TEST(PictureFit, OnlySixelIsLimited) {
  host::TerminalReplies silent;
  host::TerminalReplies told;
  told.graphicsWidthLimit = 4096;
  told.graphicsHeightLimit = 2048;
  const auto limit = [](GraphicsMode mode, const host::TerminalReplies& replies) {
    const host::PictureLimit l = host::pictureLimitFor(mode, replies);
    return std::pair{l.width, l.height};
  };
  EXPECT_EQ(limit(GraphicsMode::Sixel, silent), std::pair(1000, 1000));
  EXPECT_EQ(limit(GraphicsMode::Sixel, told), std::pair(4096, 2048));
  EXPECT_EQ(limit(GraphicsMode::Kitty, told), std::pair(0, 0));
  EXPECT_EQ(limit(GraphicsMode::Iterm, silent), std::pair(0, 0));
}

}  // namespace

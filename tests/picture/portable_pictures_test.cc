// The browser build's PNG and GIF writers (no compression or GIF library) against the
// program's own, both read back with libpng and giflib: the same pictures.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "picture/gif_file.h"
#include "picture/gif_stream.h"
#include "picture/png_encoder.h"
#include "picture/stored_png.h"
#include "picture/used_colours.h"
#include "render/picture_style.h"
#include "render/rasterizer.h"
#include "support/read_png.h"

namespace {

// A GIF read back with giflib: size, delays, and each frame composed over those before.
struct ReadGif {
  // The size of the whole GIF screen; single frames may cover less of it.
  int width = 0;
  int height = 0;
  // In hundredths of a second, the unit GIF stores.
  std::vector<int> delays;
  // Each entry is the full screen, row by row, as it looks once that frame is shown.
  std::vector<std::vector<render::Rgb>> frames;
};

// The position in a byte vector that giflib reads through readBytes. It doesn't own the vector,
// which must stay alive until reading ends.
struct Reading {
  const std::vector<std::uint8_t>* bytes;
  std::size_t at = 0;
};

// The input callback for giflib. Near the end it hands over what is left: with 2 bytes remaining
// and 5 asked for, it copies 2 and returns 2. giflib takes a short count as a failed read, so a
// file cut short makes readGif throw.
int readBytes(GifFileType* gif, GifByteType* into, int length) {
  auto* reading = static_cast<Reading*>(gif->UserData);
  const std::size_t left = reading->bytes->size() - reading->at;
  const std::size_t count = std::min(left, static_cast<std::size_t>(length));
  std::memcpy(into, reading->bytes->data() + reading->at, count);
  reading->at += count;
  return static_cast<int>(count);
}

// Decodes the whole file first, then paints the frames in order on one canvas and keeps a copy
// after each. Two files that split their changes into different rectangles therefore still compare
// equal if they look the same. Throws if the file can't be read or has a frame this composing
// doesn't handle.
ReadGif readGif(const std::vector<std::uint8_t>& bytes) {
  Reading reading{&bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&reading, readBytes, &error);
  if (gif == nullptr) throw std::runtime_error(GifErrorString(error));
  // Closes the GIF on the throwing paths below as well as on return.
  std::unique_ptr<GifFileType, void (*)(GifFileType*)> closer(
      gif, [](GifFileType* g) { DGifCloseFile(g, nullptr); });
  if (DGifSlurp(gif) != GIF_OK) throw std::runtime_error(GifErrorString(gif->Error));
  ReadGif out{gif->SWidth, gif->SHeight, {}, {}};
  std::vector<render::Rgb> canvas(static_cast<std::size_t>(out.width * out.height));
  for (int i = 0; i < gif->ImageCount; ++i) {
    GraphicsControlBlock control;
    // The delay, the disposal and the transparent index come from this block, so a frame without
    // one is an error.
    if (DGifSavedExtensionToGCB(gif, i, &control) != GIF_OK) throw std::runtime_error("no GCB");
    // The loop below leaves every frame's pixels in place for the next one, which is right only
    // for this disposal mode.
    if (control.DisposalMode != DISPOSE_DO_NOT) throw std::runtime_error("a frame is disposed");
    out.delays.push_back(control.DelayTime);
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const int index = image.RasterBits[y * d.Width + x];
        // A transparent pixel keeps what earlier frames painted there. With no transparent colour
        // giflib sets -1, which no index equals.
        if (index == control.TransparentColor) continue;
        const GifColorType c = gif->SColorMap->Colors[index];
        // A frame's rectangle is placed by its offset: on a screen 640 wide, the first pixel of a
        // frame at Left 3, Top 2 goes to 2 * 640 + 3 = 1283.
        canvas[static_cast<std::size_t>((d.Top + y) * out.width + d.Left + x)] = {c.Red, c.Green,
                                                                                  c.Blue};
      }
    }
    out.frames.push_back(canvas);
  }
  return out;
}

// A screen with `text` from row 3 on in `attr`, over a blue title row.
pc::VideoAdapter::Page screenWith(const std::string& text, std::uint8_t attr) {
  pc::VideoAdapter::Page cells{};
  // 0x1F is bright white on blue.
  for (int col = 0; col < pc::kColumns; ++col) cells[static_cast<std::size_t>(col)] = {'=', 0x1F};
  // Characters go in every third column, so 16 of them end 45 cells after the start of row 3.
  // There is no bounds check: the text must be short enough to stay within the page.
  for (std::size_t i = 0; i < text.size(); ++i)
    cells[2 * pc::kColumns + i * 3] = {static_cast<std::uint8_t>(text[i]), attr};
  return cells;
}

// An adapter and a picture style, drawn together in the tests below.
struct StyleCase {
  pc::DisplayClass displayClass;
  render::PictureStyle style;
};

// The empty style takes the defaults of PictureStyle. The others vary the adapter, the monitor and
// the two remaining settings, so that the writers get different images.
const std::vector<StyleCase> kStyles{
    {pc::DisplayClass::Vga, {}},
    {pc::DisplayClass::Cga, {render::Monitor::Green, true, 1}},
    {pc::DisplayClass::Hercules, {render::Monitor::Amber, false, 1}},
    {pc::DisplayClass::EgaColour, {render::Monitor::Green, false, 2}},
};

TEST(PortablePictures, ThePngReadsAsTheProgramsDoes) {
  for (const StyleCase& c : kStyles) {
    // The space after \xb1 ends the escape; a b straight after it would be read as another hex
    // digit.
    for (const auto& cells : {screenWith("", 0x07), screenWith("Welkom \x89\xdb\xb1 bij", 0x4E)}) {
      const render::IndexedImage image = render::drawPicture({c.displayClass, cells}, c.style);
      std::vector<std::uint8_t> stored;
      std::vector<std::uint8_t> program;
      std::string err;
      ASSERT_TRUE(picture::encodeStoredPng(image, &stored, &err)) << err;
      ASSERT_TRUE(picture::encodePng(image, &program, &err, picture::Compression::Zlib)) << err;
      const auto got = testing_support::readPngBytes(stored);
      const auto expected = testing_support::readPngBytes(program);
      EXPECT_EQ(got.image.width, expected.image.width);
      EXPECT_EQ(got.image.height, expected.image.height);
      EXPECT_EQ(got.image.rgb, expected.image.rgb);
      // Equal pixels alone would not show this: both writers must also settle on the same number
      // of bits and palette entries.
      EXPECT_EQ(got.bitDepth, expected.bitDepth);
      EXPECT_EQ(got.paletteSize, expected.paletteSize);
    }
  }
}

// 256 colours in a picture wider than one stored block: every bit depth's packing and the
// blocks' seams.
TEST(PortablePictures, ThePngHoldsManyColoursAndBlocks) {
  // At one byte a pixel this is 401 * 203 = 81403 bytes, plus a filter byte for each row, 81606 in
  // all. A stored deflate block holds at most 65535, so at least two are needed.
  render::IndexedImage image{401, 203, {}, {}};
  // The red value differs in each entry, so no two colours are equal and none can be merged.
  for (int i = 0; i < 256; ++i)
    image.palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                             static_cast<std::uint8_t>(i * 5)});
  // 11 is odd, so each run of 256 pixels uses every index once, and the palette can't be cut below
  // 8 bits.
  for (int i = 0; i < image.width * image.height; ++i)
    image.pixels.push_back(static_cast<std::uint8_t>(i * 11 % 256));
  std::vector<std::uint8_t> stored;
  std::string err;
  ASSERT_TRUE(picture::encodeStoredPng(image, &stored, &err)) << err;
  const auto got = testing_support::readPngBytes(stored);
  EXPECT_EQ(got.bitDepth, 8);
  EXPECT_EQ(got.image.rgb, render::toRgb(image).rgb);
  // One pixel more than width times height must be refused.
  image.pixels.push_back(0);
  EXPECT_FALSE(picture::encodeStoredPng(image, &stored, &err));
}

// The same frames, drawn here as the callers draw them, through both GIF writers.
TEST(PortablePictures, TheGifReadsAsTheProgramsDoesFrameForFrame) {
  // The second text starts with the first one's letters in the same cells, and the last screen
  // changes only the colour. The delays include 0, which must survive too.
  const std::vector<std::pair<pc::VideoAdapter::Page, int>> screens{
      {screenWith("", 0x07), 99},
      {screenWith("Op deze", 0x0E), 5},
      {screenWith("Op deze diskette", 0x0E), 6},
      {screenWith("Op deze diskette", 0x4F), 0},
  };
  for (const StyleCase& c : kStyles) {
    picture::UsedColours used(render::screenPalette(c.displayClass, c.style.monitor));
    std::vector<render::IndexedImage> drawn;
    for (const auto& [cells, delay] : screens) {
      drawn.push_back(render::drawPicture({c.displayClass, cells}, c.style));
      // Every frame is counted before the palette is asked for, since all frames share one
      // palette.
      used.count(drawn.back());
    }
    const render::PictureSize size = render::pictureSize(c.displayClass, c.style);
    std::string err;
    picture::GifStream stream;
    ASSERT_TRUE(stream.start(size.width, size.height, used.palette(), &err)) << err;
    auto file = picture::GifFile::create(size.width, size.height, used.palette(), &err);
    ASSERT_NE(file, nullptr) << err;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      // The drawn pixels are indices into the screen palette; the files were started with the
      // reduced one, so each frame is translated first.
      const render::IndexedImage image = used.remap(drawn[i]);
      ASSERT_TRUE(stream.addFrame(image, screens[i].second, &err)) << err;
      ASSERT_TRUE(file->addFrame(image, screens[i].second, &err)) << err;
    }
    std::vector<std::uint8_t> program;
    ASSERT_TRUE(file->finish(&program, &err)) << err;
    const ReadGif got = readGif(stream.finish());
    const ReadGif expected = readGif(program);
    EXPECT_EQ(got.width, expected.width);
    EXPECT_EQ(got.height, expected.height);
    // Compared with the numbers themselves, so an error that both writers shared would still show.
    EXPECT_EQ(got.delays, (std::vector<int>{99, 5, 6, 0}));
    // Stops here on a mismatch, as the loop below indexes both lists.
    ASSERT_EQ(got.frames.size(), expected.frames.size());
    for (std::size_t i = 0; i < got.frames.size(); ++i)
      EXPECT_TRUE(got.frames[i] == expected.frames[i]) << "frame " << i;
  }
  picture::GifStream none;
  std::string err;
  // A GIF without any colours must be refused.
  EXPECT_FALSE(none.start(640, 400, {}, &err));
}

// The quick choice of a frame's compression stores the same frames, with the same delays,
// in a file no smaller than the smallest choice's.
TEST(PortablePictures, TheQuickGifShowsWhatTheSmallestDoes) {
  const std::vector<std::pair<pc::VideoAdapter::Page, int>> screens{
      {screenWith("", 0x07), 99},
      {screenWith("Op deze", 0x0E), 5},
      {screenWith("Op deze diskette", 0x4F), 0},
  };
  for (const StyleCase& c : kStyles) {
    picture::UsedColours used(render::screenPalette(c.displayClass, c.style.monitor));
    std::vector<render::IndexedImage> drawn;
    std::vector<int> delays;
    for (const auto& [cells, delay] : screens) {
      drawn.push_back(render::drawPicture({c.displayClass, cells}, c.style));
      used.count(drawn.back());
      delays.push_back(delay);
    }
    // A separate loop, because the mapping is settled only once all frames have been counted.
    for (render::IndexedImage& image : drawn) image = used.remap(image);
    const render::PictureSize size = render::pictureSize(c.displayClass, c.style);
    // The smallest effort's file goes to index 0 and the quick one's to index 1, by the comparison
    // in the finish call.
    std::vector<std::uint8_t> files[2];
    for (const picture::GifEffort effort :
         {picture::GifEffort::Smallest, picture::GifEffort::Quick}) {
      std::string err;
      auto file = picture::GifFile::create(size.width, size.height, used.palette(), &err);
      ASSERT_NE(file, nullptr) << err;
      ASSERT_TRUE(file->addFrames(drawn, delays, &err, nullptr, effort)) << err;
      ASSERT_TRUE(file->finish(&files[effort == picture::GifEffort::Quick], &err)) << err;
    }
    const ReadGif smallest = readGif(files[0]);
    const ReadGif quick = readGif(files[1]);
    EXPECT_EQ(quick.delays, smallest.delays);
    ASSERT_EQ(quick.frames.size(), smallest.frames.size());
    for (std::size_t i = 0; i < quick.frames.size(); ++i)
      EXPECT_TRUE(quick.frames[i] == smallest.frames[i]) << "frame " << i;
    // Equal sizes pass: the quick choice may happen to find the smallest form.
    EXPECT_GE(files[1].size(), files[0].size());
  }
}

}  // namespace

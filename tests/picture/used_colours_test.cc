#include "picture/used_colours.h"

#include <gtest/gtest.h>

namespace {

using render::IndexedImage;
using render::Rgb;

constexpr Rgb kBlack{0, 0, 0}, kBlue{0, 0, 0xAA}, kRed{0xAA, 0, 0}, kWhite{0xFF, 0xFF, 0xFF};
// Blue twice: equal colours under two indices become one entry.
const std::vector<Rgb> kPalette{kBlack, kBlue, kRed, kWhite, kBlue};

IndexedImage imageOf(std::vector<std::uint8_t> pixels) {
  const int width = static_cast<int>(pixels.size());
  return {width, 1, std::move(pixels), kPalette};
}

TEST(UsedColours, TheMostUsedColoursComeFirstAndUnusedOnesAreLeftOut) {
  picture::UsedColours used(kPalette);
  used.count(imageOf({2, 2, 1, 1, 1, 4, 0}));
  EXPECT_EQ(used.palette(), (std::vector<Rgb>{kBlue, kRed, kBlack}));
  EXPECT_EQ(used.remap(imageOf({0, 1, 2, 4})).pixels, (std::vector<std::uint8_t>{2, 0, 1, 0}));
}

// An animation's later frames store little more than the pixels they change, so the colours
// they change to rank first, however few pixels they have over all frames.
TEST(UsedColours, ColoursThatFramesChangeToComeBeforeTheMostUsed) {
  const IndexedImage first = imageOf({0, 0, 0, 0, 0, 2, 2, 2});
  const IndexedImage second = imageOf({0, 0, 0, 0, 3, 3, 2, 2});
  picture::UsedColours used(kPalette);
  used.count(first);
  used.count(second);
  used.countChanges(second, first);
  EXPECT_EQ(used.palette(), (std::vector<Rgb>{kWhite, kBlack, kRed}));
  EXPECT_EQ(used.remap(second).pixels, (std::vector<std::uint8_t>{1, 1, 1, 1, 0, 0, 2, 2}));
}

TEST(UsedColours, ThePaletteCanFollowTheOrderColoursFirstAppearIn) {
  const IndexedImage image = picture::withPaletteInOrderOfAppearance(imageOf({3, 3, 1, 3, 2, 1}));
  EXPECT_EQ(image.palette, (std::vector<Rgb>{kWhite, kBlue, kRed, kBlack, kBlue}));
  EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{0, 0, 1, 0, 2, 1}));
}

}  // namespace

#pragma once

#include "render/image.h"
#include "render/monitor.h"
#include "render/screen_frame.h"

namespace render {

// How a picture of the screen is drawn beyond the adapter's own geometry.
struct PictureStyle {
  Monitor monitor = Monitor::Green;  // the phosphor of monochrome classes
  bool aspect = false;               // stretched to the monitor's 4:3
  int scale = 1;                     // each pixel as scale x scale pixels, 1 to kMaxScale
  bool operator==(const PictureStyle&) const = default;
};

inline constexpr int kMaxScale = 4;

struct PictureSize {
  int width = 0;
  int height = 0;
  bool operator==(const PictureSize&) const = default;
};

// The height that gives a picture of this width the 4:3 of the monitor it was shown on:
// 720 x 400 and 720 x 350 become 720 x 540, 640 x 400, 640 x 350 and 640 x 200 become
// 640 x 480.
int aspectHeight(int width);

// Stretches the rows to aspectHeight(width), nearest neighbour; columns stay. Row y of the
// result shows row floor(y * height / newHeight) of the image (rowSource), so the rows
// repeat as evenly as whole rows allow, starting with row 0 repeated: 400 -> 540 shows 7 of
// every 20 rows twice, 350 -> 540 19 of every 35, 400 -> 480 every fifth, 350 -> 480 13 of
// every 35, and 200 -> 480 shows every row two or three times (2 of every 5 three times).
IndexedImage stretchToAspect(const IndexedImage& image);

int rowSource(int y, int height, int newHeight);

// Each pixel as a block of factor x factor pixels.
IndexedImage scaleUp(const IndexedImage& image, int factor);

// The frame rasterised and shaped as the style says: aspect first, then scale.
IndexedImage drawPicture(const ScreenFrame& frame, const PictureStyle& style);

// The size drawPicture gives a class's pictures.
PictureSize pictureSize(pc::DisplayClass displayClass, const PictureStyle& style);

}  // namespace render

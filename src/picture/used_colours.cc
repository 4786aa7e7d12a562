/*
 * Reduces images to the colours they use, in two phases: counting fills the tables, then the first
 * palette or remap call settles the new order, which later calls reuse. Further counting unsettles
 * it and may renumber the colours, so all frames should be counted before the first is remapped.
 */
#include "picture/used_colours.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace picture {

UsedColours::UsedColours(std::vector<render::Rgb> palette) : full_(std::move(palette)) {}

void UsedColours::count(const render::IndexedImage& image) {
  settled_ = false;
  for (const std::uint8_t index : image.pixels) ++counts_[index];
}

void UsedColours::countChanges(const render::IndexedImage& image,
                               const render::IndexedImage& previous) {
  settled_ = false;
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    if (image.pixels[i] != previous.pixels[i]) ++changeCounts_[image.pixels[i]];
  }
}

// The first frame has no predecessor and adds no changes. The frame is moved into lastFrame_ last,
// after both counts have read it.
void UsedColours::countFrame(render::IndexedImage frame) {
  count(frame);
  if (!lastFrame_.pixels.empty()) countChanges(frame, lastFrame_);
  lastFrame_ = std::move(frame);
}

// The reference is to used_, which is rebuilt when more is counted and the order settled again.
const std::vector<render::Rgb>& UsedColours::palette() {
  settle();
  return used_;
}

render::IndexedImage UsedColours::remap(const render::IndexedImage& image) {
  settle();
  render::IndexedImage out{image.width, image.height, {}, used_};
  out.pixels.reserve(image.pixels.size());
  for (const std::uint8_t index : image.pixels) out.pixels.push_back(newIndex_[index]);
  return out;
}

// Equal colours under different indices become one; the most changed to, then the most
// used, come first.
void UsedColours::settle() {
  if (settled_) return;
  settled_ = true;
  std::vector<std::size_t> order(std::min(full_.size(), counts_.size()));
  std::iota(order.begin(), order.end(), 0);
  // Changes outrank use: with counts 10, 50, 20 and changes 0, 0, 3 the order is 2, 1, 0. The
  // stable sort leaves ties in palette order, so equal input gives equal files.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (changeCounts_[a] != changeCounts_[b]) return changeCounts_[a] > changeCounts_[b];
    return counts_[a] > counts_[b];
  });
  used_.clear();
  for (const std::size_t old : order) {
    if (counts_[old] == 0) continue;
    // A repeated colour takes the place of its best-ranked index; the counts are not added
    // together.
    auto same = std::find(used_.begin(), used_.end(), full_[old]);
    if (same == used_.end()) same = used_.insert(used_.end(), full_[old]);
    newIndex_[old] = static_cast<std::uint8_t>(same - used_.begin());
  }
}

render::IndexedImage withUsedColoursOnly(const render::IndexedImage& image) {
  UsedColours used(image.palette);
  used.count(image);
  return used.remap(image);
}

namespace {

// The image with its palette in `order` (old indices, each once).
render::IndexedImage withPaletteOrder(const render::IndexedImage& image,
                                      const std::vector<std::size_t>& order) {
  render::IndexedImage out{image.width, image.height, {}, {}};
  std::array<std::uint8_t, 256> newIndex{};
  for (std::size_t i = 0; i < order.size(); ++i) {
    newIndex[order[i]] = static_cast<std::uint8_t>(i);
    out.palette.push_back(image.palette[order[i]]);
  }
  out.pixels.reserve(image.pixels.size());
  for (const std::uint8_t index : image.pixels) out.pixels.push_back(newIndex[index]);
  return out;
}

}  // namespace

// Pixels 3, 1, 3 on a four-colour palette give the order 3, 1, 0, 2: colours no pixel uses go to
// the end, so the palette keeps its size.
render::IndexedImage withPaletteInOrderOfAppearance(const render::IndexedImage& image) {
  std::vector<std::size_t> order;
  std::array<bool, 256> seen{};
  for (const std::uint8_t index : image.pixels) {
    if (!seen[index]) order.push_back(index);
    seen[index] = true;
  }
  for (std::size_t i = 0; i < image.palette.size(); ++i) {
    if (!seen[i]) order.push_back(i);
  }
  return withPaletteOrder(image, order);
}

}  // namespace picture

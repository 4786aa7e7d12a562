/*
 * Rebuilds an indexed image in three passes: count the pixels of each index, build the new palette
 * with a map from old index to new, then rewrite the pixels through that map.
 */
#include "host/used_colours.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace host {

render::IndexedImage withUsedColoursOnly(const render::IndexedImage& image) {
  std::array<std::size_t, 256> counts{};
  for (const std::uint8_t index : image.pixels) ++counts[index];

  // Equal colours under different indices become one; the most used come first.
  std::vector<int> order(image.palette.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return counts[static_cast<std::size_t>(a)] > counts[static_cast<std::size_t>(b)];
  });
  render::IndexedImage out{image.width, image.height, {}, {}};
  std::array<std::uint8_t, 256> newIndex{};
  // With palette {black, red, blue, red} and counts {0, 5, 2, 3} the order is 1, 3, 2, 0: the new
  // palette is {red, blue}, old indices 1 and 3 become 0, 2 becomes 1, and black is left out.
  for (const int old : order) {
    if (counts[static_cast<std::size_t>(old)] == 0) continue;
    const render::Rgb colour = image.palette[static_cast<std::size_t>(old)];
    auto same = std::find(out.palette.begin(), out.palette.end(), colour);
    if (same == out.palette.end()) same = out.palette.insert(out.palette.end(), colour);
    newIndex[static_cast<std::size_t>(old)] = static_cast<std::uint8_t>(same - out.palette.begin());
  }
  out.pixels.reserve(image.pixels.size());
  for (const std::uint8_t index : image.pixels) out.pixels.push_back(newIndex[index]);
  return out;
}

}  // namespace host

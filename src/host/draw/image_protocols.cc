#include "host/draw/image_protocols.h"

#include <algorithm>

namespace host {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// kitty takes the base64 data in chunks of at most 4096 bytes.
constexpr std::size_t kKittyChunk = 4096;
constexpr std::string_view kApcStart = "\x1b_G";
constexpr std::string_view kStringEnd = "\x1b\\";

}  // namespace

std::string base64(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    const unsigned triple = (unsigned{bytes[i]} << 16) |
                            (left > 1 ? unsigned{bytes[i + 1]} << 8 : 0u) |
                            (left > 2 ? unsigned{bytes[i + 2]} : 0u);
    text += kAlphabet[(triple >> 18) & 63];
    text += kAlphabet[(triple >> 12) & 63];
    text += left > 1 ? kAlphabet[(triple >> 6) & 63] : '=';
    text += left > 2 ? kAlphabet[triple & 63] : '=';
  }
  return text;
}

namespace {

// The PNG in the protocol's chunks, `keys` on the first.
std::string kittyChunks(const std::vector<std::uint8_t>& png, const std::string& keys) {
  const std::string data = base64(png);
  std::string out;
  std::size_t at = 0;
  do {
    const std::size_t size = std::min(kKittyChunk, data.size() - at);
    const bool more = at + size < data.size();
    out += kApcStart;
    if (at == 0) out += keys;
    out += more ? "m=1;" : "m=0;";
    out.append(data, at, size);
    out += kStringEnd;
    at += size;
  } while (at < data.size());
  return out;
}

}  // namespace

// a=T transmits and shows; q=2 keeps the terminal's answers away from the input; C=1
// leaves the cursor where it is, so nothing scrolls.
std::string kittyPicture(const std::vector<std::uint8_t>& png, int imageId) {
  return kittyChunks(png, "a=T,f=100,i=" + std::to_string(imageId) + ",p=1,q=2,C=1,");
}

// a=f with r=1 edits the image's one frame; X=1 overwrites its pixels instead of blending.
std::string kittyFramePart(const std::vector<std::uint8_t>& png, int imageId, int x, int y,
                           int width, int height) {
  return kittyChunks(png, "a=f,f=100,i=" + std::to_string(imageId) + ",r=1,x=" + std::to_string(x) +
                              ",y=" + std::to_string(y) + ",s=" + std::to_string(width) +
                              ",v=" + std::to_string(height) + ",X=1,q=2,");
}

// d=I: by image id, its data freed too.
std::string kittyDeleteImage(int imageId) {
  return "\x1b_Ga=d,d=I,i=" + std::to_string(imageId) + ",q=2\x1b\\";
}

std::string inlinePicture(const std::vector<std::uint8_t>& png) {
  return "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) + ":" + base64(png) + "\a";
}

}  // namespace host

/*
 * Decodes an animated WebP into full RGB canvases, so a test can compare what a viewer would show.
 * The file variant loads the bytes and hands them to the in-memory one, which runs libwebp's
 * animation decoder frame by frame. Problems are added as test failures without stopping the
 * caller, which then gets whatever was decoded up to that point.
 */
#include "support/read_webp.h"

#include <gtest/gtest.h>
#include <webp/demux.h>

#include <fstream>
#include <iterator>

namespace testing_support {

ReadWebp readWebpBytes(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  ReadWebp out;
  // This only points at the caller's bytes, which must stay in place until the decoder is deleted.
  WebPData data{bytes.data(), bytes.size()};
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) {
    ADD_FAILURE() << name << ": libwebp's decoder has another version";
    return out;
  }
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (decoder == nullptr) {
    ADD_FAILURE() << name << ": not an animated WebP libwebp can read";
    return out;
  }
  WebPAnimInfo info;
  if (!WebPAnimDecoderGetInfo(decoder, &info)) {
    ADD_FAILURE() << name << ": no animation header";
    WebPAnimDecoderDelete(decoder);
    return out;
  }
  out.width = static_cast<int>(info.canvas_width);
  out.height = static_cast<int>(info.canvas_height);
  out.loopCount = static_cast<int>(info.loop_count);
  while (WebPAnimDecoderHasMoreFrames(decoder)) {
    std::uint8_t* rgba = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder, &rgba, &timestamp)) {
      ADD_FAILURE() << name << ": frame " << out.frames.size() << " does not decode";
      // Leaving the loop instead of returning keeps the earlier frames and still deletes the
      // decoder.
      break;
    }
    render::Image frame{out.width, out.height, {}};
    const std::size_t pixels =
        static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height);
    frame.rgb.reserve(pixels * 3);
    for (std::size_t i = 0; i < pixels; ++i) {
      // Pixel 2 starts at byte 8: bytes 8 to 10 are copied and byte 11 is its alpha. The copy is
      // needed because the buffer belongs to the decoder, which reuses it for the next frame.
      frame.rgb.insert(frame.rgb.end(), rgba + 4 * i, rgba + 4 * i + 3);
      if (rgba[4 * i + 3] != 255) out.opaque = false;
    }
    out.frames.push_back(std::move(frame));
    // The decoder's timestamp is the end of the frame, so two frames of 40 ms give 40 and 80.
    out.endsMs.push_back(timestamp);
  }
  WebPAnimDecoderDelete(decoder);
  return out;
}

ReadWebp readWebp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << path << ": cannot be opened";
    return {};
  }
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  return readWebpBytes(bytes, path);
}

}  // namespace testing_support

// Run at build time under node: the page's picture and words for a reader without
// JavaScript, from the finished screen of the built-in sample on the VGA.
//   page_poster POSTER WORDS
// POSTER gets the picture as a PNG data URL, WORDS the screen's words as HTML paragraphs.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "intro/reading_copy.h"
#include "picture/stored_png.h"
#include "render/picture_style.h"
#include "web/page_run.h"
#include "web/screen_words.h"

namespace {

std::string base64Of(const std::vector<std::uint8_t>& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    const unsigned group = static_cast<unsigned>(bytes[i]) << 16 |
                           (left > 1 ? static_cast<unsigned>(bytes[i + 1]) << 8 : 0) |
                           (left > 2 ? bytes[i + 2] : 0);
    text += kDigits[(group >> 18) & 63];
    text += kDigits[(group >> 12) & 63];
    text += left > 1 ? kDigits[(group >> 6) & 63] : '=';
    text += left > 2 ? kDigits[group & 63] : '=';
  }
  return text;
}

std::string htmlOf(const std::string& text) {
  std::string html;
  for (const char c : text) {
    if (c == '<')
      html += "&lt;";
    else if (c == '>')
      html += "&gt;";
    else if (c == '&')
      html += "&amp;";
    else
      html += c;
  }
  return html;
}

bool writeFile(const char* path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: page_poster POSTER WORDS\n");
    return 2;
  }
  const web::PageRun run =
      web::runOnPage(pc::DisplayClass::Vga, std::string(web::sampleIntroText()));
  intro::ReadingCopy copy;
  for (const auto& still : run.stills) copy.see(still.cells);
  copy.see(run.end.cells);

  std::vector<std::uint8_t> png;
  std::string err;
  if (!picture::encodeStoredPng(render::drawPicture({pc::DisplayClass::Vga, run.end.cells}, {}),
                                &png, &err)) {
    std::fprintf(stderr, "page_poster: %s\n", err.c_str());
    return 1;
  }
  std::string words;
  for (const std::string& line : web::screenWords(copy)) words += "<p>" + htmlOf(line) + "</p>\n";
  if (!writeFile(argv[1], "data:image/png;base64," + base64Of(png)) || !writeFile(argv[2], words)) {
    std::fprintf(stderr, "page_poster: cannot write %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  return 0;
}

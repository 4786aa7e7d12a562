// --screenshot, --gif and --record on a real run of the program, without a terminal.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/diskette.h"
#include "support/programs.h"
#include "support/read_png.h"
#include "support/run_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Diskette;
using testing_support::kIntro;
using testing_support::runProcess;

std::vector<int> gifDelays(const std::string& path, int& width, int& height) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  EXPECT_NE(gif, nullptr);
  std::vector<int> delays;
  if (gif == nullptr || DGifSlurp(gif) != GIF_OK) return delays;
  width = gif->SWidth;
  height = gif->SHeight;
  for (int i = 0; i < gif->ImageCount; ++i) {
    GraphicsControlBlock gcb;
    DGifSavedExtensionToGCB(gif, i, &gcb);
    delays.push_back(gcb.DelayTime);
  }
  DGifCloseFile(gif, &error);
  return delays;
}

TEST(PictureOptions, AnInstantRunWritesTheScreenshotTheGifAndTheRecording) {
  const Diskette dir;
  const auto run = runProcess({kIntro, "--instant", "--screenshot", "shot.png", "--gif",
                               "intro.gif", "--record", "intro.cast"},
                              dir.dir());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);  // no terminal: no escapes on stdout

  const auto png = testing_support::readPng(dir.path("shot.png"));
  EXPECT_EQ(png.image.width, 720);
  EXPECT_EQ(png.image.height, 400);

  int width = 0, height = 0;
  const auto delays = gifDelays(dir.path("intro.gif"), width, height);
  EXPECT_EQ(width, 720);
  EXPECT_EQ(height, 400);
  int total = 0;
  for (int d : delays) total += d;
  EXPECT_EQ(total, 637);  // 116 ticks, rounded once
  EXPECT_GE(delays.size(), 13u);

  std::ifstream cast(dir.path("intro.cast"));
  std::string header, event, beforeLast, last;
  std::getline(cast, header);
  EXPECT_NE(header.find("\"version\": 2"), std::string::npos);
  EXPECT_NE(header.find("\"width\": 80"), std::string::npos);
  // Exact colours, written as a 256-colour xterm with COLORTERM=truecolor takes them.
  EXPECT_NE(header.find(R"("env": {"TERM": "xterm-256color"})"), std::string::npos) << header;
  // Output events, and the scenes' markers, each with the output event that follows it.
  struct Marker {
    std::string line;
    std::string next;
  };
  std::vector<Marker> markers;
  int events = 0;
  while (std::getline(cast, event)) {
    if (event.find(", \"m\", ") != std::string::npos) {
      markers.push_back({event, ""});
      continue;
    }
    ++events;
    for (auto& m : markers) {
      if (m.next.empty()) m.next = event;
    }
    beforeLast = last;
    last = event;
  }
  EXPECT_GT(events, 100);
  // The intro's last words, then a player's terminal left usable (colours reset, autowrap
  // on, the cursor shown) on row 25, with no line feed that would scroll an 80 x 25 player.
  auto data = [](const std::string& line) { return line.substr(line.find(", \"o\", ") + 7); };
  EXPECT_NE(data(beforeLast).find("overtreders vervolgen!"), std::string::npos);
  EXPECT_EQ(data(last), R"("\u001b[0m\u001b[?7h\u001b[25H\u001b[?25h"])");
  // A marker at the start of each scene, at the time of its first output event.
  const std::vector<std::string> scenes{"title screen",  "first panel", "text",
                                        "warning panel", "warning",     "hand-over"};
  ASSERT_EQ(markers.size(), scenes.size());
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    const std::string& line = markers[i].line;
    EXPECT_EQ(line.substr(line.find(", \"m\", ") + 7), "\"" + scenes[i] + "\"]") << line;
    ASSERT_FALSE(markers[i].next.empty()) << line;
    EXPECT_EQ(line.substr(0, line.find(',')), markers[i].next.substr(0, markers[i].next.find(',')))
        << line;
  }
  EXPECT_EQ(markers.back().next, last);  // the hand-over's output is the player's terminal
  // The last output comes after all 116 ticks of virtual time.
  EXPECT_GE(std::stod(last.substr(1)), 116 * 65536.0 / 1193180.0 - 1e-6);
}

// The screenshot of a run with `options`, read back by libpng.
render::Image screenshotWith(const std::vector<std::string>& options) {
  const Diskette dir;
  std::vector<std::string> args{kIntro, "--instant", "--screenshot", "shot.png"};
  args.insert(args.end(), options.begin(), options.end());
  const auto run = runProcess(args, dir.dir());
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  return testing_support::readPng(dir.path("shot.png")).image;
}

// The first pixel of `scaled` that is not pixel (x / scale, y / scale) of `plain`, or "".
std::string firstUnlikeBlock(const render::Image& scaled, const render::Image& plain, int scale) {
  for (int y = 0; y < scaled.height; ++y) {
    for (int x = 0; x < scaled.width; ++x) {
      if (!(scaled.pixel(x, y) == plain.pixel(x / scale, y / scale))) {
        return "pixel " + std::to_string(x) + "," + std::to_string(y);
      }
    }
  }
  return "";
}

// The variable that makes the program a compression child, set by hand to what a user
// might set it to (this process's number, the intro's parent, among them), makes none:
// --version answers, and on the real clock the next program never sees the variable. (That
// it costs the screenshot no zopfli work is the compression child's own test: how much
// zopfli work a pause fits depends on the machine's load.)
TEST(PictureOptions, AVariableSetByHandMakesNoCompressionChildAndIsDropped) {
  const std::string variable = "INTRO_COMPRESSION_CHILD=";
  const Diskette dir("#!/bin/sh\nenv > seen-env\n: > handed-over\n");
  for (const std::string& value : {std::string("1"), std::to_string(::getpid()), std::string(),
                                   std::string("0123456789abcdef0123456789abcdef")}) {
    const auto run = runProcess({kIntro, "--version"}, dir.dir(), {variable + value});
    EXPECT_EQ(run.exitStatus, 0) << value << ": " << run.err;
    EXPECT_EQ(run.out.rfind("intro ", 0), 0u) << value << ": " << run.out;
  }
  const auto real = runProcess({kIntro, "--screenshot", "shot.png"}, dir.dir(),
                               {variable + std::to_string(::getpid())});
  ASSERT_EQ(real.exitStatus, 0) << real.err;
  ASSERT_TRUE(dir.handedOver());
  std::ifstream seen(dir.path("seen-env"));
  const std::string environment((std::istreambuf_iterator<char>(seen)),
                                std::istreambuf_iterator<char>());
  EXPECT_NE(environment.find("GLX_HANDOVER="), std::string::npos) << environment;
  EXPECT_EQ(environment.find("INTRO_COMPRESSION_CHILD"), std::string::npos) << environment;
  EXPECT_EQ(testing_support::readPng(dir.path("shot.png")).image.width, 720);
}

// --scale enlarges by whole pixels after --aspect: VGA's 720 x 400, EGA's 640 x 350, and CGA's
// 640 x 200 stretched to 640 x 480; every pixel of the picture at scale 1 becomes a block of
// scale x scale pixels of its colour.
TEST(PictureOptions, ScaleEnlargesThePictureThatManyTimes) {
  struct Case {
    std::vector<std::string> options;
    int scale;
    int width, height;
  };
  const Case cases[] = {
      {{}, 1, 720, 400},
      {{}, 2, 1440, 800},
      {{"--display", "ega"}, 3, 1920, 1050},
      {{"--display", "cga", "--aspect"}, 4, 2560, 1920},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    std::vector<std::string> options = c.options;
    options.insert(options.end(), {"--scale", std::to_string(c.scale)});
    const render::Image scaled = screenshotWith(options);
    ASSERT_EQ(scaled.width, c.width);
    ASSERT_EQ(scaled.height, c.height);
    const render::Image plain = screenshotWith(c.options);
    ASSERT_EQ(plain.width * c.scale, c.width);
    EXPECT_EQ(firstUnlikeBlock(scaled, plain, c.scale), "");
  }
}

// --aspect stretches the rows to the monitor's 4:3, nearest neighbour: row y of the picture
// shows row floor(y * height / stretched height) of the picture without it.
TEST(PictureOptions, AspectRepeatsWholeRowsToFourByThree) {
  struct Case {
    const char* display;
    int width, height, stretched;
  };
  const Case cases[] = {{"vga", 720, 400, 540}, {"ega", 640, 350, 480}, {"cga", 640, 200, 480}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    const render::Image plain = screenshotWith({"--display", c.display});
    const render::Image tall = screenshotWith({"--display", c.display, "--aspect"});
    ASSERT_EQ(plain.width, c.width);
    ASSERT_EQ(plain.height, c.height);
    ASSERT_EQ(tall.width, c.width);
    ASSERT_EQ(tall.height, c.stretched);
    int unlike = -1;
    for (int y = 0; y < tall.height && unlike < 0; ++y) {
      for (int x = 0; x < tall.width; ++x) {
        if (!(tall.pixel(x, y) == plain.pixel(x, y * c.height / c.stretched))) {
          unlike = y;
          break;
        }
      }
    }
    EXPECT_EQ(unlike, -1) << "first row unlike its source";
  }
}

TEST(PictureOptions, AFileThatCannotBeWrittenIsRefusedBeforeTheIntroStarts) {
  const Diskette dir;
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"--screenshot", "no-such-folder/shot.png"},
                                             {"--gif", "."},
                                             {"--record", "/proc/x/y.cast"}}) {
    std::vector<std::string> argv{kIntro, "--instant"};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto run = runProcess(argv, dir.dir());
    EXPECT_EQ(run.exitStatus, 2) << args[1];
    EXPECT_NE(run.err.find("intro: "), std::string::npos);
    EXPECT_FALSE(dir.handedOver()) << args[1];
  }
}

TEST(PictureOptions, AFatalErrorStillWritesThePictures) {
  const Diskette dir(std::nullopt);  // no MAIN.GLX
  const auto run = runProcess({kIntro, "--instant", "--screenshot", "shot.png"}, dir.dir());
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.err.rfind("intro: Error 53  at pgm-ctr: ", 0), 0u) << run.err;
  EXPECT_TRUE(fs::exists(dir.path("shot.png")));
}

}  // namespace

// The refusal of an output that is one of the intro's inputs, by a name that carries
// terminal controls or invisible characters: the name is shown escaped, on real runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/programs.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::runProcess;
using testing_support::TempDir;

// Links whose names would act on a terminal (a title change, a colour, a cursor report)
// or hide in it (a byte order mark), each to one of the intro's inputs; the program is a
// copy of the build's, run from the test's folder, so that a fault writes over the copy.
TEST(OutputRefusal, AnInputNamedWithControlsIsRefusedWithTheNameEscaped) {
  const TempDir dir;
  for (const char* name : {"K7.ASC", "MAIN.GLX"}) {
    fs::copy_file(std::string(INTRO_BINARY_DIR "/diskette/") + name, dir.path(name));
  }
  const std::string program = dir.path("intro-copy");
  fs::copy_file(testing_support::kIntro, program);
  fs::permissions(program, fs::perms::owner_all);
  struct Case {
    const char* option;
    std::string link;
    const char* target;
    std::string message;  // the start of standard error
  };
  const std::vector<Case> cases{
      {"--screenshot", "\x1b]2;owned\x07.png", "K7.ASC",
       "intro: --screenshot: \\x1B]2;owned\\x07.png: is the intro text K7.ASC"},
      {"--gif", "\x1b[31mred.gif", "MAIN.GLX",
       "intro: --gif: \\x1B[31mred.gif: is the next program"},
      {"--record", "\xef\xbb\xbfK7.ASC", "K7.ASC", "intro: --record: \\uFEFFK7.ASC: is the intro"},
      {"--record", "prog\x1b[6n", "intro-copy",
       "intro: --record: prog\\x1B[6n: is this program itself"},
  };
  const std::string text = readFile(dir.path("K7.ASC"));
  const std::string next = readFile(dir.path("MAIN.GLX"));
  const std::string itself = readFile(program);
  for (const auto& c : cases) {
    fs::create_symlink(c.target, dir.path(c.link));
    const auto run = runProcess({program, "--instant", c.option, c.link}, dir.dir());
    EXPECT_EQ(run.exitStatus, 2) << c.message;
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << c.message << ": " << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << c.message;
    EXPECT_EQ(run.err.find("\xef\xbb\xbf"), std::string::npos) << c.message;
    EXPECT_EQ(run.out, "") << c.message;  // the next program never ran
  }
  EXPECT_TRUE(readFile(dir.path("K7.ASC")) == text);
  EXPECT_TRUE(readFile(dir.path("MAIN.GLX")) == next);
  EXPECT_TRUE(readFile(program) == itself);
}

}  // namespace

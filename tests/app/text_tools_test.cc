// glx text and intro --check as their users run them: files in a folder, exit statuses,
// messages, and a refused text that leaves the target as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/programs.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace {

using testing_support::kGlx;
using testing_support::kIntro;
using testing_support::ProcessRun;
using testing_support::readFile;
using testing_support::runProcess;
using testing_support::writeFile;

class TextTools : public ::testing::Test {
 protected:
  ProcessRun run(const std::string& program, const std::vector<std::string>& args,
                 const std::string& input = "") {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProcess(argv, dir.dir(), {}, input);
  }
  testing_support::TempDir dir;
};

TEST_F(TextTools, ATextConvertedByGlxIsOneTheIntroShowsInFull) {
  writeFile(dir.path("welcome.txt"),
            "Welkom, caf\xc3\xa9 \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\n"
            "tweede regel\n");
  ProcessRun run1 = run(kGlx, {"text", "welcome.txt", "-o", "k7.asc"});
  ASSERT_EQ(run1.exitStatus, 0) << run1.err;
  EXPECT_EQ(readFile(dir.path("k7.asc")), "Welkom, caf\x82 \xc9\xcd\xbb\r\ntweede regel\r\n");

  // Found as DOS finds K7.ASC, whatever its letter case.
  const ProcessRun check = run(kIntro, {"--check"});
  EXPECT_EQ(check.exitStatus, 0) << check.out << check.err;
  EXPECT_EQ(
      check.out,
      "K7.ASC: 2 lines, 2 shown\n"
      "  line 1   row 4   column 16  Welkom, caf\xc3\xa9 \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\n"
      "  line 2   row 5   column 16  tweede regel\n"
      "nothing to look at: every line stays in the panel\n");
}

TEST_F(TextTools, GlxTextReadsAndWritesTheStandardStreams) {
  const ProcessRun piped = run(kGlx, {"text", "-", "-o", "-"}, "a\nb\n");
  EXPECT_EQ(piped.exitStatus, 0) << piped.err;
  EXPECT_EQ(piped.out, "a\r\nb\r\n");

  // A device is written in place, never replaced.
  writeFile(dir.path("in.txt"), "a\n");
  EXPECT_EQ(run(kGlx, {"text", "in.txt", "-o", "/dev/null"}).exitStatus, 0);
  struct stat st {};
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(TextTools, ARefusedTextNamesItsPlaceAndLeavesTheTargetAlone) {
  writeFile(dir.path("K7.ASC"), "old\r\n");
  writeFile(dir.path("euro.txt"), "prijs:\n  10 \xe2\x82\xac\n\xc5\x93\n");
  const ProcessRun refused = run(kGlx, {"text", "euro.txt", "-o", "K7.ASC"});
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_EQ(refused.err,
            "glx: euro.txt, line 2, column 6: U+20AC (\xe2\x82\xac) has no code page 437 "
            "character\n"
            "glx: euro.txt, line 3, column 1: U+0153 (\xc5\x93) has no code page 437 "
            "character\n"
            "glx: nothing written\n");
  EXPECT_EQ(readFile(dir.path("K7.ASC")), "old\r\n");

  const ProcessRun missing = run(kGlx, {"text", "nothing.txt", "-o", "K7.ASC"});
  EXPECT_EQ(missing.exitStatus, 1);
  EXPECT_NE(missing.err.find("cannot read nothing.txt"), std::string::npos) << missing.err;
}

TEST_F(TextTools, CheckTellsWhatNeedsALookWithStatus1) {
  writeFile(dir.path("unix.txt"), "one\ntwo\n");
  const ProcessRun unix = run(kIntro, {"--check", "unix.txt"});
  EXPECT_EQ(unix.exitStatus, 1);
  EXPECT_NE(unix.out.find("unix.txt: the file reads as one line"), std::string::npos) << unix.out;
  EXPECT_NE(unix.out.find("glx text"), std::string::npos) << unix.out;

  const ProcessRun missing = run(kIntro, {"--check"});
  EXPECT_EQ(missing.exitStatus, 1);
  EXPECT_EQ(missing.out, "K7.ASC: the intro stops with error 53 (File not found)\n");

  // A check plays nothing, so it writes no pictures.
  const ProcessRun withPicture = run(kIntro, {"--check", "--screenshot", "a.png"});
  EXPECT_EQ(withPicture.exitStatus, 2);
}

}  // namespace

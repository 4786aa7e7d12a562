// --plain, and the intro's words as plain lines where they go: a file or a pipe, in the
// locale's character set, for every display class.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/diskette.h"
#include "support/programs.h"
#include "support/run_process.h"
#include "support/screen_dump.h"

namespace {

using testing_support::Diskette;
using testing_support::kIntro;

// Runs the intro as a child process with --plain and checks its exit status, its two output
// streams and the hand-over. The parameterised test compares standard output with a golden for
// each pairing of options and locale. The tests after it build the expected text themselves or
// look for marker strings, to pin down line order, pipes and the clash with a picture. Each test
// makes its own Diskette and passes its directory to the run.
struct PlainCase {
  std::string name;
  std::vector<std::string> options;
  // A whole environment entry such as LC_ALL=C, not the bare locale name: it goes to runProcess as
  // it stands.
  std::string locale;
  std::string golden;
};

// GoogleTest finds this by argument-dependent lookup and shows a failing case by its name.
void PrintTo(const PlainCase& c, std::ostream* out) {
  *out << c.name;
}

class PlainLines : public testing::TestWithParam<PlainCase> {};

TEST_P(PlainLines, AreTheIntrosWordsAndNothingElse) {
  const Diskette diskette;
  std::vector<std::string> argv{kIntro, "--instant", "--plain"};
  argv.insert(argv.end(), GetParam().options.begin(), GetParam().options.end());
  const auto run = testing_support::runProcess(argv, diskette.dir(), {GetParam().locale});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(diskette.handedOver());
  EXPECT_EQ(testing_support::compareGolden(GetParam().golden, run.out), "");
  EXPECT_EQ(run.err, "");
}

// The display cases share the golden of Utf8, so a display class that altered the words would
// fail. ASCII is reached two ways, by the C locale and by --charset overriding a UTF-8 one, with
// one golden for both.
INSTANTIATE_TEST_SUITE_P(
    ToAFile, PlainLines,
    testing::Values(
        PlainCase{"Utf8", {}, "LC_ALL=C.UTF-8", "plain_text"},
        PlainCase{"TheCLocale", {}, "LC_ALL=C", "plain_text_ascii"},
        PlainCase{"AskedForAscii", {"--charset", "ascii"}, "LC_ALL=C.UTF-8", "plain_text_ascii"},
        PlainCase{"EgaMono", {"--display", "ega-mono"}, "LC_ALL=C.UTF-8", "plain_text"},
        PlainCase{"Cga", {"--display", "cga"}, "LC_ALL=C.UTF-8", "plain_text"},
        PlainCase{"Mda", {"--display", "mda"}, "LC_ALL=C.UTF-8", "plain_text"}),
    [](const testing::TestParamInfo<PlainCase>& info) { return info.param.name; });

// The reveal shows the lines in pairs from the outside in, and a pair of empty lines adds
// nothing: the text still comes whole, in its own order, after the title and before the
// notice, and the footer last.
TEST(PlainLines, ListTheTextInReadingOrderWhateverTheRevealShowsWhen) {
  std::string text;
  std::string expected = "QUENTAVOLDE Voorjaar 1992\n";
  for (int line = 1; line <= 16; ++line) {
    const bool empty = line >= 7 && line <= 10;
    text += empty ? "\r\n" : "regel " + std::to_string(line) + "\r\n";
    if (!empty) expected += "regel " + std::to_string(line) + "\n";
  }
  const Diskette diskette(testing_support::kQuietProgram, text);
  const auto run = testing_support::runProcess({kIntro, "--instant", "--plain"}, diskette.dir(),
                                               {"LC_ALL=C.UTF-8"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::string footer = "Deze diskette is gecontroleerd:";
  ASSERT_EQ(run.out.substr(0, expected.size()), expected);
  EXPECT_EQ(run.out.find("Een uitgave van"), expected.size()) << run.out;
  // Starting at size - 2 skips the final newline, so the match is the one before the last line: in
  // "a\nb\n" it is at 1, and the last line starts at 2. The assertion on the prefix has already
  // ruled out an output too short for the subtraction.
  EXPECT_EQ(run.out.rfind('\n', run.out.size() - 2) + 1, run.out.find(footer)) << run.out;
}

TEST(PlainLines, ComeThroughAPipeOnlyWhenAskedFor) {
  const Diskette diskette;
  const auto asked =
      testing_support::runWithOutputPipe({kIntro, "--instant", "--plain"}, diskette.dir(), false);
  EXPECT_EQ(asked.exitStatus, 0) << asked.err;
  EXPECT_NE(asked.out.find("QUENTAVOLDE Voorjaar 1992\n"), std::string::npos);
  const auto notAsked =
      testing_support::runWithOutputPipe({kIntro, "--instant"}, diskette.dir(), false);
  EXPECT_EQ(notAsked.exitStatus, 0) << notAsked.err;
  EXPECT_EQ(notAsked.out, "");
}

TEST(PlainLines, CannotShareStandardOutputWithAPicture) {
  const Diskette diskette;
  const auto run =
      testing_support::runProcess({kIntro, "--instant", "--plain", "--gif", "-"}, diskette.dir());
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("--plain"), std::string::npos) << run.err;
  // A refused command line must stop before the hand-over, not merely fail after it.
  EXPECT_FALSE(diskette.handedOver());
}

}  // namespace

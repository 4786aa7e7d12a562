// intro --check: what the intro's own loader makes of a text, reported to its author.
#include "app/text_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/failing_disk.h"

namespace {

struct Finding {
  // Lines and columns count from 1. A 0 in `line` marks a finding about the whole file, a 0 in
  // `column` one about the whole line.
  int line;
  int column;
  const char* says;  // a part of the message
};

// Each call puts the bytes on a new disk, so no case can see the text of another.
app::TextReport check(const std::string& bytes) {
  testing_support::FailingDisk disk;
  disk.put("k7.asc", bytes);  // found as DOS finds it, whatever the letter case
  return app::checkIntroText(disk);
}

// Every line gets the ending, the last one too. Below 10 lines each is 8 bytes long with the
// default ending, which the read-error test counts on.
std::string lines(int count, const std::string& end = "\r\n") {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + end;
  return text;
}

// Findings are matched by index, so their order counts as well as their number.
void expectFindings(const app::TextReport& report, const std::vector<Finding>& want,
                    const std::string& what) {
  // A differing count stops here, before the loop could index past the shorter list. It leaves
  // only this helper: the calling test goes on.
  ASSERT_EQ(report.findings.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    const auto& got = report.findings[i];
    EXPECT_EQ(got.line, want[i].line) << what << ": " << got.what;
    EXPECT_EQ(got.column, want[i].column) << what << ": " << got.what;
    EXPECT_NE(got.what.find(want[i].says), std::string::npos) << what << ": " << got.what;
  }
}

TEST(TextCheck, ShowsEachLineWhereThePanelPutsIt) {
  // The literal is split after \x1a because the "a" of "after" is a hex digit and would be read as
  // part of the escape.
  const auto report = check(lines(16) +
                            "\x1a"
                            "after the end mark\r\n");
  EXPECT_EQ(report.linesInFile, 16);
  // The loop below indexes 16 entries, so a wrong count must end the test here.
  ASSERT_EQ(report.shown.size(), 16u);
  for (int k = 1; k <= 16; ++k) {
    const auto& placed = report.shown[static_cast<std::size_t>(k - 1)];
    EXPECT_EQ(placed.line, k);
    EXPECT_EQ(placed.row, 3 + k);
    EXPECT_EQ(placed.column, 16);
    EXPECT_EQ(placed.text, "line " + std::to_string(k));
  }
  // The streamed message is evaluated only on failure, when there is a first finding to name.
  EXPECT_TRUE(report.findings.empty()) << report.findings[0].what;
}

TEST(TextCheck, ReportsWhatAWriterShouldLookAt) {
  struct Case {
    const char* what;
    std::string bytes;
    // Lines placed on the panel, not lines in the file: 20 lines still show 16, and a text that
    // ends in an error shows 0, even if its earlier lines were good.
    int shown;
    std::vector<Finding> findings;
  };
  const std::string panelWide(53, 'x');
  // The sizes sit at the edges. 32768 characters are one more than a line may have; three lines of
  // 32767 each pass that limit, but the third no longer fits beside the 65534 characters before
  // it. A line feed alone ends no line, so three Unix lines show as 1. In the controls case the
  // fourth line, \x01\x02, must yield no finding.
  const std::vector<Case> cases{
      {"empty", "", 0, {}},
      {"53 characters fit", panelWide + "\r\n", 1, {}},
      {"54 run over", panelWide + "y\r\n", 1, {{1, 0, "the last 1 run over"}}},
      {"66 wrap after column 80", std::string(66, 'x') + "\r\n", 1, {{1, 0, "onto row 5"}}},
      {"a 17th line", lines(17), 16, {{17, 0, "read but not shown"}}},
      {"lines past 17",
       lines(20),
       16,
       {{17, 0, "read but not shown"}, {18, 0, "lines 18-20 are ignored"}}},
      {"Unix line ends", lines(3, "\n"), 1, {{0, 0, "reads as one line"}}},
      {"a lone line feed among DOS lines",
       "one\r\ntw\no\r\n",
       2,
       {{2, 0, "1 line feed with no carriage return"}}},
      {"console controls",
       "a\tb\r\n\x07"
       "bell\x0c\r\n\x1c\x1d\x1e\x1f\x0b\r\n\x01\x02 faces show\r\n",
       4,
       {{1, 2, "tab"},
        {2, 1, "bell"},
        {2, 6, "clears the whole screen"},
        {3, 1, "right"},
        {3, 2, "left"},
        {3, 3, "up"},
        {3, 4, "down"},
        {3, 5, "row 1, column 1"}}},
      {"a line longer than a text may be",
       "fine\r\n" + std::string(32768, 'x') + "\r\n",
       0,
       {{2, 0, "error 15"}}},
      {"more text than the text space holds",
       std::string(32767, 'a') + "\r\n" + std::string(32767, 'b') + "\r\n" +
           std::string(32767, 'c') + "\r\n",
       0,
       {{3, 0, "error 14"}}},
  };
  for (const auto& c : cases) {
    const auto report = check(c.bytes);
    EXPECT_EQ(static_cast<int>(report.shown.size()), c.shown) << c.what;
    expectFindings(report, c.findings, c.what);
  }
}

// Line 1 starts at column 16, so its 65th character is in column 80: one more and the
// console wraps the rest onto the next row. The whole message, so that a wrap note on a line
// that does not wrap shows.
TEST(TextCheck, TheWrapNoteStartsAtTheSixtySixthCharacter) {
  // The overrun is the length less 53: 54 gives 1, 65 gives 12, 66 gives 13. An empty message
  // means that no finding may appear.
  const std::pair<int, std::string> cases[] = {
      {53, ""},
      {54, "54 characters, longer than the panel's 53 columns: the last 1 run over its right edge"},
      {65,
       "65 characters, longer than the panel's 53 columns: the last 12 run over its right edge"},
      {66,
       "66 characters, longer than the panel's 53 columns: the last 13 run over its right edge, "
       "and after column 80 the console wraps them onto row 5"},
  };
  for (const auto& [length, says] : cases) {
    SCOPED_TRACE(length);
    const auto report = check(std::string(static_cast<std::size_t>(length), 'x') + "\r\n");
    if (says.empty()) {
      EXPECT_TRUE(report.findings.empty());
      continue;
    }
    // Both checks below read the first finding, so there must be one.
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_EQ(report.findings[0].line, 1);
    EXPECT_EQ(report.findings[0].what, says);
  }
}

TEST(TextCheck, AMissingOrUnreadableFileIsTheErrorTheIntroStopsWith) {
  testing_support::FailingDisk none;
  auto report = app::checkIntroText(none);
  EXPECT_FALSE(report.opened);
  expectFindings(report, {{0, 0, "error 53"}}, "missing");

  testing_support::FailingDisk denied;
  denied.put("K7.ASC", "text\r\n");
  denied.failOpen("K7.ASC", pc::DiskError::AccessDenied);
  expectFindings(app::checkIntroText(denied), {{0, 0, "error 75"}}, "access denied");

  testing_support::FailingDisk failing;
  failing.put("K7.ASC", lines(5));
  failing.failRead("K7.ASC", 20, pc::DiskError::DriveNotReady);  // within line 3
  expectFindings(app::checkIntroText(failing), {{3, 0, "error 71"}}, "read error");
}

}  // namespace

/*
 * Checks how text files are opened and read: where lines end, which disk failures give which error
 * numbers, and which names and file numbers are refused. Files are put on the disk of a TestPc,
 * opened under a number and read through that number. errorOf gives the number of the error a call
 * raises, so refusals compare as plain integers.
 */
#include "console/dos_files.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/runtime_error.h"
#include "support/error_of.h"
#include "support/test_pc.h"

namespace {

using testing_support::TestPc;

using testing_support::errorOf;

// Asks atEnd before each read, because a read at the end raises error 62.
std::vector<std::string> readAllLines(const std::string& bytes) {
  TestPc pc;
  pc.disk.put("T.TXT", bytes);
  auto& files = pc.runtime.files;
  files.openInput(1, "T.TXT");
  std::vector<std::string> lines;
  while (!files.atEnd(1)) lines.push_back(files.readLine(1));
  return lines;
}

TEST(ReadLine, SplitsLinesAsTheRunTimeDoes) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string bytes;
    Lines lines;
  };
  // The last case gives std::string its length, 5, because the literal alone would stop at the
  // NUL, which must come back inside a four-character line.
  const Case cases[] = {
      {"", {}},
      {"\x1a", {}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\rtwo", {"one", "two"}},
      {"last line without an end", {"last line without an end"}},
      {"a\r\n\n\nb", {"a", "b"}},    // all line feeds after a return are dropped
      {"a\nb\r\n", {"a\nb"}},        // a lone line feed stays in the line
      {"a\n\rb\r\n", {"a\n\rb"}},    // and so does a return right after it
      {"\r\n\r\nx", {"", "", "x"}},  // empty lines keep their places
      {"a\r\n\x1a"
       "after the mark",
       {"a"}},  // 26 ends the file
      {"ab\x1a"
       "cd",
       {"ab"}},  // and a line
      {std::string("n\0ul\r", 5), {std::string("n\0ul", 4)}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(readAllLines(c.bytes), c.lines) << testing::PrintToString(c.bytes);
}

TEST(ReadLine, LongLinesAreReadWholeUpToTheTextLimit) {
  // 32767 is the longest line taken. One character more, even with no line end after it, raises
  // error 15 instead of giving a cut line.
  for (std::size_t length : {254u, 255u, 5000u, 32767u}) {
    const auto lines = readAllLines(std::string(length, 'x') + "\r\nnext\r\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), length);
    EXPECT_EQ(lines[1], "next");
  }
  EXPECT_EQ(errorOf([] { readAllLines(std::string(32768, 'x')); }), 15);
}

TEST(ReadLine, ReadingAtTheEndIsError62) {
  TestPc pc;
  pc.disk.put("E.TXT", "only\r\n");
  pc.runtime.files.openInput(1, "E.TXT");
  pc.runtime.files.readLine(1);
  EXPECT_TRUE(pc.runtime.files.atEnd(1));
  EXPECT_EQ(errorOf([&] { pc.runtime.files.readLine(1); }), 62);
}

TEST(OpenInput, HostFailuresBecomeTheRunTimesNumbers) {
  struct Case {
    pc::DiskError error;
    int number;
  };
  for (const Case c :
       {Case{pc::DiskError::FileNotFound, 53}, Case{pc::DiskError::PathNotFound, 76},
        Case{pc::DiskError::AccessDenied, 75}, Case{pc::DiskError::TooManyOpenFiles, 67},
        Case{pc::DiskError::DriveNotReady, 71}, Case{pc::DiskError::BadName, 64},
        Case{pc::DiskError::OutOfMemory, 7}}) {
    TestPc pc;
    pc.disk.failOpen("F.TXT", c.error);
    EXPECT_EQ(errorOf([&] { pc.runtime.files.openInput(1, "F.TXT"); }), c.number);
  }
  // No failure is planted here: a name that was never put on the disk gives the same 53 as a
  // planted FileNotFound.
  TestPc pc;
  EXPECT_EQ(errorOf([&] { pc.runtime.files.openInput(1, "MISSING.TXT"); }), 53);
}

TEST(OpenInput, NamesAndFileNumbersAreChecked) {
  TestPc pc;
  pc.disk.put("A.TXT", "a");
  auto& files = pc.runtime.files;
  EXPECT_EQ(errorOf([&] { files.openInput(1, ""); }), 64);
  EXPECT_EQ(errorOf([&] { files.openInput(1, "A?.TXT"); }), 64);
  EXPECT_EQ(errorOf([&] { files.openInput(1, "a/b"); }), 64);
  EXPECT_EQ(errorOf([&] { files.openInput(1, "A\x1f.TXT"); }), 64);  // the last control code
  EXPECT_EQ(errorOf([&] { files.openInput(1, "A B.TXT"); }), 53);    // a space is a character
  EXPECT_EQ(errorOf([&] { files.openInput(0, "A.TXT"); }), 52);
  EXPECT_EQ(errorOf([&] { files.openInput(256, "A.TXT"); }), 52);
  EXPECT_EQ(errorOf([&] { files.atEnd(3); }), 52);
  files.openInput(1, "a.txt");  // letter case does not matter
  EXPECT_EQ(errorOf([&] { files.openInput(1, "A.TXT"); }), 55);
  // The same disk file may be open under several numbers at once. Number 99 is valid and free, so
  // what fails is the count of open files, 67, not the number itself, 52 or 55.
  for (int n = 2; n <= console::DosFiles::kMaxOpenFiles; ++n) files.openInput(n, "A.TXT");
  EXPECT_EQ(errorOf([&] { files.openInput(99, "A.TXT"); }), 67);
  files.closeAll();
  EXPECT_EQ(files.openCount(), 0);
  EXPECT_EQ(errorOf([&] { files.readLine(1); }), 52);
}

TEST(ReadLine, AReadFailureIsReportedNotTakenForTheEnd) {
  TestPc pc;
  // With no line end in the file, readLine has to go on past byte 5000, where the disk is set to
  // fail. The characters read before that must not come back as a last line.
  pc.disk.put("B.TXT", std::string(10000, 'x'));
  pc.disk.failRead("B.TXT", 5000, pc::DiskError::DriveNotReady);
  pc.runtime.files.openInput(1, "B.TXT");
  EXPECT_EQ(errorOf([&] { pc.runtime.files.readLine(1); }), 71);
}

}  // namespace

#include "console/chaining.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/error_trap.h"
#include "console/glx_format.h"
#include "console/runtime_error.h"
#include "support/glx_file.h"
#include "support/test_pc.h"

namespace {

using testing_support::glxFile;
using testing_support::kNeedsCoprocessor;
using testing_support::TestPc;

// The bytes are all different, so a lost or swapped one fails the comparison.
const pc::HandoverBytes kHandover{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};

// The run-time error chainTo raised, or nullopt when the program was loaded to start.
std::optional<int> chainError(TestPc& pc, const std::string& name) {
  // Only a RuntimeError becomes a number; another exception type escapes and fails the calling
  // test.
  try {
    pc.runtime.chainTo(name, kHandover);
    return std::nullopt;
  } catch (const console::RuntimeError& e) {
    return e.number();
  }
}

TEST(ChainFileName, AppendsGlxWhenTheLastFourCharactersHoldNoDot) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"MAIN", "MAIN.GLX"},
      {"MAIN.GLX", "MAIN.GLX"},
      {"main.glx", "main.glx"},
      {"MAIN.X", "MAIN.X"},
      {"MAIN.", "MAIN."},
      {"A.B\\MAIN", "A.B\\MAIN.GLX"},
      {"A.B\\C.D", "A.B\\C.D"},
      {"A\\B.C\\X", "A\\B.C\\X.GLX"},  // only the name after the last backslash counts
      {"ABCDE.FGHI", "ABCDE.FGHI.GLX"},
      {"ABC.DEFG", "ABC.DEFG.GLX"},
      {"AB.C", "AB.C"},
      {"X", "X.GLX"},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(console::chainFileName(name), expected) << name;
  }
}

TEST(ChainTo, LoadsAGoodFileWithItsNamePayloadAndTheHandoverBytes) {
  TestPc pc;
  pc.disk.put("MAIN.GLX", glxFile("#!/bin/sh\nexit 0\n"));
  const console::NextProgram next = pc.runtime.chainTo("MAIN", kHandover);
  EXPECT_EQ(next.fileName, "MAIN.GLX");
  EXPECT_EQ(pc.loader.lastImage(), "#!/bin/sh\nexit 0\n");
  EXPECT_EQ(next.handover, kHandover);
}

TEST(ChainTo, StreamsAPayloadLargerThanOneReadPiece) {
  TestPc pc;
  std::string payload = "#!/bin/sh\n" + std::string(300 * 1024, '\0');
  // Starts at 10 to keep the script line. The pattern repeats after 251 bytes, which divides no
  // power of two, so a block of such a size that is repeated or put in the wrong place shows up as
  // a difference.
  for (std::size_t i = 10; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7 % 251);
  pc.disk.put("BIG.GLX", glxFile(payload));
  const console::NextProgram next = pc.runtime.chainTo("BIG", kHandover);
  EXPECT_EQ(pc.loader.lastImage(), payload);
}

TEST(ChainTo, RaisesTheErrorOfEachFaultyFile) {
  const std::string good = glxFile("#!/bin/sh\n");
  auto withByte = [&](std::size_t at, char value) {
    std::string file = good;
    file[at] = value;
    return file;
  };
  struct Case {
    const char* what;
    std::optional<std::string> file;  // nothing: no such file
    bool coprocessor = true;
    int error;
  };
  // Each row spoils one thing in a copy of the same good file. Changing the last payload byte
  // leaves the length right, so only the checksum can object; dropping or adding a byte upsets the
  // claimed length instead. Both give 205, while a header cut to 15 bytes gives 204.
  const std::vector<Case> cases{
      {"missing", std::nullopt, true, 53},
      {"short header", good.substr(0, 15), true, 204},
      {"empty file", std::string(), true, 204},
      {"bad signature", withByte(3, 0x1B), true, 204},
      {"other compatibility word", withByte(4, 0x02), true, 203},
      {"payload shorter than claimed", good.substr(0, good.size() - 1), true, 205},
      {"payload longer than claimed", good + "x", true, 205},
      {"huge claimed length", withByte(11, 0x7F), true, 205},
      {"CRC mismatch", withByte(good.size() - 1, '!'), true, 205},
      {"needs a coprocessor the machine lacks",
       glxFile("#!/bin/sh\n", console::kGlxCompatibilityWord, kNeedsCoprocessor), false, 206},
  };
  for (const auto& c : cases) {
    TestPc pc(pc::DisplayClass::Vga, c.coprocessor);
    if (c.file) pc.disk.put("MAIN.GLX", *c.file);
    EXPECT_EQ(chainError(pc, "MAIN"), c.error) << c.what;
  }
}

TEST(ChainTo, StartsACoprocessorProgramOnAMachineWithOne) {
  TestPc pc(pc::DisplayClass::Vga, true);
  pc.disk.put("MAIN.GLX",
              glxFile("#!/bin/sh\n", console::kGlxCompatibilityWord, kNeedsCoprocessor));
  EXPECT_EQ(chainError(pc, "MAIN"), std::nullopt);
}

// The disk's own error must come through as 71, not as the 205 of a payload that is too short.
TEST(ChainTo, ReportsAReadFailureAsTheDisksError) {
  TestPc pc;
  pc.disk.put("MAIN.GLX", glxFile(std::string(1000, 'x')));
  pc.disk.failRead("MAIN.GLX", 100, pc::DiskError::DriveNotReady);
  EXPECT_EQ(chainError(pc, "MAIN"), 71);
}

// The trap runs its body again after the handler. The first pass fails on NOPE, the handler
// changes the captured name to MAIN, and the second pass loads it, so the handler must run exactly
// once.
TEST(ChainTo, AnErrorBeforeTheOpenReachesTheErrorTrap) {
  TestPc pc;
  pc.disk.put("MAIN.GLX", glxFile("#!/bin/sh\n"));
  std::string name = "NOPE";
  int handlerRuns = 0;
  std::optional<console::NextProgram> next;
  console::withErrorTrap(
      pc.runtime.context, [&] { next = pc.runtime.chainTo(name, kHandover); },
      [&] {
        ++handlerRuns;
        name = "MAIN";
      });
  EXPECT_EQ(handlerRuns, 1);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->fileName, "MAIN.GLX");
}

TEST(ChainTo, AnErrorAfterTheOpenIsFatalEvenWithATrapInstalled) {
  TestPc pc;
  // These four bytes are too short for a header, so the fault is found only once the file is open.
  pc.disk.put("MAIN.GLX", "GLX?");
  int handlerRuns = 0;
  try {
    // A trap that wrongly caught the error would resume the body: it then chains no more,
    // so that the fault ends the test instead of looping.
    console::withErrorTrap(
        pc.runtime.context,
        [&] {
          if (handlerRuns == 0) pc.runtime.chainTo("MAIN", kHandover);
        },
        [&] { ++handlerRuns; });
    FAIL() << "no error";
  } catch (const console::RuntimeError& e) {
    EXPECT_EQ(e.number(), 204);
  }
  EXPECT_EQ(handlerRuns, 0);
}

}  // namespace

namespace {

// Each way a start can fail and the run-time error it is raised as.
const std::vector<std::pair<pc::StartFailure, int>> kStartFailureNumbers{
    {pc::StartFailure::OutOfMemory, 7},
    {pc::StartFailure::TooBig, 258},
    {pc::StartFailure::NotAProgram, 204},
    {pc::StartFailure::InterpreterMissing, 53},
    {pc::StartFailure::InterpreterNotAllowed, 75},
};

// The loader's own check of the payload comes last: each refusal is raised with its
// number and the loader's reason.
TEST(ChainTo, RaisesTheLoadersVerdictOnThePayload) {
  const auto& cases = kStartFailureNumbers;
  for (const auto& [failure, number] : cases) {
    // A new PC for each pair keeps one verdict from reaching the next. FAIL returns from the whole
    // test, so the pairs after a missing error are not tried.
    TestPc pc;
    pc.loader.verdict = {failure, "the loader's reason"};
    pc.disk.put("MAIN.GLX", glxFile("any payload"));
    try {
      pc.runtime.chainTo("MAIN", kHandover);
      FAIL() << "no error for " << number;
    } catch (const console::RuntimeError& e) {
      EXPECT_EQ(e.number(), number);
      EXPECT_EQ(e.detail(), "MAIN.GLX: the loader's reason");
    }
  }
}

// A payload longer than the loader takes is refused before any room is taken for it.
TEST(ChainTo, APayloadLargerThanTheLoaderTakesIsError258) {
  // The payload has 10 bytes. With a limit of 10 it passes the size check and meets the loader's
  // lack of memory, so nullopt stands for error 7 through value_or; with a limit of 9 it must stop
  // at 258, which proves that the size is checked first.
  for (const auto& [largest, error] :
       std::vector<std::pair<std::uint64_t, std::optional<int>>>{{10, std::nullopt}, {9, 258}}) {
    TestPc pc;
    pc.loader.largest = largest;
    pc.loader.outOfMemory = true;  // never asked when the payload is too big
    pc.disk.put("MAIN.GLX", glxFile("0123456789"));
    EXPECT_EQ(chainError(pc, "MAIN"), error.value_or(7)) << largest;
  }
}

TEST(ChainTo, NoMemoryForTheImageIsError7) {
  TestPc pc;
  pc.loader.outOfMemory = true;
  pc.disk.put("MAIN.GLX", glxFile("#!/bin/sh\n"));
  EXPECT_EQ(chainError(pc, "MAIN"), 7);
}

// Calls raiseStartFailure directly with only the file name filled in: that name and the reason
// make up the detail. Sharing the table with the chainTo test holds both paths to the same
// numbers.
TEST(RaiseStartFailure, GivesEachFailureItsNumberAndKeepsTheReason) {
  const auto& cases = kStartFailureNumbers;
  console::NextProgram next;
  next.fileName = "MAIN.GLX";
  for (const auto& [failure, number] : cases) {
    try {
      console::raiseStartFailure(next, failure, "the reason");
      FAIL() << "nothing raised for " << number;
    } catch (const console::RuntimeError& e) {
      EXPECT_EQ(e.number(), number);
      EXPECT_EQ(e.detail(), "MAIN.GLX: the reason");
    }
  }
}

}  // namespace

/*
 * Checks the verdict on whether a payload is something the target machine can run. checkPayload
 * gets the first bytes, the full size, a loader to ask about files on the host and the target, and
 * answers with an error number, 0 for a runnable program, and a reason. Most ELF heads are made up
 * by elfHead, but one test takes the real /bin/sh. The loader's answers are set through its
 * interpreters map, so no file on the host has to change.
 */
#include "console/payload_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/test_pc.h"

namespace {

using console::ElfTarget;

// Class 2 is 64-bit, byte order 1 is little-endian and machine 62 is x86-64, as the ELF standard
// numbers them.
constexpr ElfTarget kX86_64{2, 1, 62};

// The first 20 bytes of an ELF header: class, byte order, type and machine.
std::string elfHead(std::uint8_t elfClass, std::uint8_t order, std::uint16_t type,
                    std::uint16_t machine) {
  // Split in two because E is a hex digit and would be taken into the escape before it.
  std::string head =
      "\x7f"
      "ELF";
  head += static_cast<char>(elfClass);
  head += static_cast<char>(order);
  // Four magic bytes, class, order and these ten make the 16 identification bytes, so type lands
  // at offset 16 and machine at 18.
  head += std::string(10, '\1');
  // Writes in the byte order the head declares: 62 is 00 3E when order is 2 and 3E 00 otherwise.
  auto put16 = [&](std::uint16_t v) {
    if (order == 2) {
      head += static_cast<char>(v >> 8);
      head += static_cast<char>(v & 0xFF);
    } else {
      head += static_cast<char>(v & 0xFF);
      head += static_cast<char>(v >> 8);
    }
  };
  put16(type);
  put16(machine);
  // Pads the 20 bytes to 64, the size of a 64-bit ELF header. The zeros make the count of program
  // headers 0, so no loader is named.
  return head + std::string(44, '\0');
}

// The span only points into text, so the string must outlive it; the callers here keep it in a
// variable.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(CheckPayload, DecidesWhatARunnableProgramIs) {
  struct Case {
    const char* what;
    std::string head;
    std::uint64_t size;  // 0: the head's own size
    int number;
    const char* reasonPart;
  };
  // The script with a carriage return gives 53, the number for a missing interpreter, since the
  // return would count as part of the path. The two size cases sit on either side of the limit:
  // kMaxProgramBytes passes and one byte more is 258.
  const std::vector<Case> cases{
      {"x86-64 program", elfHead(2, 1, 2, 62), 0, 0, ""},
      {"x86-64 position-independent program", elfHead(2, 1, 3, 62), 0, 0, ""},
      {"aarch64 program", elfHead(2, 1, 2, 183), 0, 204, "ELF program for AArch64"},
      {"32-bit i386 program", elfHead(1, 1, 2, 3), 0, 204, "32-bit"},
      {"big-endian program", elfHead(2, 2, 2, 62), 0, 204, "big-endian"},
      {"object file", elfHead(2, 1, 1, 62), 0, 204, "not a program (type 1)"},
      {"ELF header cut short",
       "\x7f"
       "ELF\2\1",
       0, 204, "cut short"},
      {"script", "#!/bin/sh\necho\n", 0, 0, ""},
      {"script with an argument", "#! /usr/bin/env python3\n", 0, 0, ""},
      {"text without #!", "echo hello\n", 0, 204, "neither an ELF program nor a script"},
      {"zeros", std::string(64, '\0'), 0, 204, "neither"},
      {"empty", "", 0, 204, "empty"},
      {"#! with no interpreter", "#!   \n", 0, 204, "names no interpreter"},
      {"#! line without an end", "#!/bin/sh" + std::string(300, 'x'), 0, 204, "longer than 255"},
      {"carriage return after the interpreter", "#!/bin/sh\r\necho\r\n", 0, 53, "carriage return"},
      {"too big", "#!/bin/sh\n", console::kMaxProgramBytes + 1, 258, "more than"},
      {"largest size taken", "#!/bin/sh\n", console::kMaxProgramBytes, 0, ""},
  };
  testing_support::RecordingLoader loader;
  for (const auto& c : cases) {
    // Only the head is passed and the size travels separately, which lets a ten-byte script stand
    // for a program over the limit.
    const std::string head = c.head.substr(0, console::kPayloadHeadBytes);
    const auto verdict =
        console::checkPayload(bytesOf(head), c.size ? c.size : c.head.size(), loader, kX86_64);
    EXPECT_EQ(verdict.number, c.number) << c.what << ": " << verdict.reason;
    EXPECT_NE(verdict.reason.find(c.reasonPart), std::string::npos)
        << c.what << ": " << verdict.reason;
  }
}

TEST(CheckPayload, AsksTheLoaderAboutTheInterpreter) {
  testing_support::RecordingLoader loader;
  loader.interpreters["/nonexistent"] = pc::ProgramLoader::FileState::Missing;
  loader.interpreters["/etc/passwd"] = pc::ProgramLoader::FileState::NotAllowed;
  // The -x is an argument to the interpreter and must not become part of the path the loader is
  // asked about.
  const std::string missing = "#!/nonexistent -x\n";
  const std::string notAllowed = "#!/etc/passwd\n";
  const auto a = console::checkPayload(bytesOf(missing), missing.size(), loader, kX86_64);
  EXPECT_EQ(a.number, 53);
  EXPECT_EQ(a.reason, "the script's interpreter /nonexistent is not there");
  const auto b = console::checkPayload(bytesOf(notAllowed), notAllowed.size(), loader, kX86_64);
  EXPECT_EQ(b.number, 75);
}

// The start of this machine's shell, a program that names its loader (PT_INTERP).
std::string shellHead() {
  return testing_support::readFile("/bin/sh").substr(0, console::kPayloadHeadBytes);
}

TEST(CheckPayload, AProgramsLoaderMustBeThereAndStartable) {
#if defined(__EMSCRIPTEN__)
  GTEST_SKIP() << "the browser build starts no programs";
#endif
  const std::string head = shellHead();
  const auto at = head.find("/ld-");
  if (at == std::string::npos) GTEST_SKIP() << "/bin/sh names no loader in its first bytes";
  // For /lib64/ld-linux-x86-64.so.2, at is the second slash, rfind from at - 1 finds the first,
  // and the NUL after the name ends the path.
  const std::string loaderPath =
      head.substr(head.rfind('/', at - 1), head.find('\0', at) - head.rfind('/', at - 1));
  testing_support::RecordingLoader loader;
  // The shell is a program for this machine, so the target must be this machine too; kX86_64 would
  // refuse it on another processor.
  const auto target = console::thisMachine();
  EXPECT_EQ(console::checkPayload(bytesOf(head), head.size(), loader, target).number, 0);
  for (const auto& [state, number] : std::vector<std::pair<pc::ProgramLoader::FileState, int>>{
           {pc::ProgramLoader::FileState::Missing, 53},
           {pc::ProgramLoader::FileState::NotAllowed, 75}}) {
    loader.interpreters[loaderPath] = state;
    const auto verdict = console::checkPayload(bytesOf(head), head.size(), loader, target);
    EXPECT_EQ(verdict.number, number) << loaderPath;
    EXPECT_NE(verdict.reason.find("the program's loader " + loaderPath), std::string::npos)
        << verdict.reason;
  }
}

TEST(ThisMachine, IsTheMachineThisProgramWasBuiltFor) {
  const ElfTarget target = console::thisMachine();
  EXPECT_EQ(target.elfClass, sizeof(void*) == 8 ? 2 : 1);
#if defined(__x86_64__)
  EXPECT_EQ(target.machine, 62);
#endif
#if defined(__EMSCRIPTEN__)
  // WebAssembly has no ELF machine number: no ELF program runs in a browser.
  EXPECT_EQ(target.machine, 0);
#else
#if defined(__EMSCRIPTEN__)
  EXPECT_EQ(target.machine, 0);
#else
  EXPECT_NE(target.machine, 0);
#endif
#endif
}

}  // namespace

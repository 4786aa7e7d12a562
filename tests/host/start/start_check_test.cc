/*
 * Holds the program-file check to the running kernel's own answer. Each case is a byte string,
 * either a real shell, a hand-built ELF file or a script, with an expected verdict and a fragment
 * of the expected reason. The bytes go to the check through an in-memory reader, then into a
 * temporary file that a child process tries to exec, and both outcomes are compared with the same
 * expectation. A wrong expectation therefore fails against the kernel even when the check shares
 * the mistake.
 */
#include "host/start/start_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/temp_dir.h"

namespace {

using pc::StartFailure;

// The reader keeps a reference to `bytes`, so the string must outlive it. A read across the end
// comes back short: asking for 64 bytes at offset 0 of a 40-byte string gives 40. The test on the
// offset comes first because the unsigned subtraction after it would wrap for an offset past the
// end.
host::ProgramReader readerOf(const std::string& bytes) {
  return [&bytes](std::uint64_t offset, std::uint8_t* into, std::size_t size) -> std::size_t {
    if (offset >= bytes.size()) return 0;
    const std::size_t n = std::min<std::size_t>(size, bytes.size() - offset);
    std::memcpy(into, bytes.data() + offset, n);
    return n;
  };
}

// Overwrites bytes that must already exist, since indexing doesn't grow the string. The lowest
// byte goes first: 0x401000 in 8 bytes becomes 00 10 40 and five zeros.
void putLittle(std::string& bytes, std::size_t at, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// A 64-bit little-endian ELF file for `machine` as a linker lays it out: the file header,
// then `count` program headers of `entrySize` bytes (the first a PT_INTERP naming `loader`
// when there is one, the others loadable segments), then the loader's name.
struct Elf {
  // The defaults describe an executable that the kernel accepts, so a case changes just the field
  // it is about and any refusal comes from that field.
  std::uint16_t machine = host::thisMachine().machine;
  std::uint16_t type = 2;
  std::uint16_t count = 2;
  std::uint16_t entrySize = 56;
  std::optional<std::string> loader;  // with its closing NUL
  // Lets the header claim a length that differs from the bytes really written, for names too long
  // or past the end of the file.
  std::uint64_t loaderLength = 0;     // 0: the name's own length

  std::string bytes() const {
    // The layout uses 56 bytes per entry whatever `entrySize` says. A case with another entry size
    // thus changes only the field in the file header, not the table itself.
    std::string file(64 + count * 56, '\0');
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // \x7f escape. The three bytes after the letters say 64-bit, little-endian and version 1.
    file.replace(0, 7,
                 "\x7f"
                 "ELF\x02\x01\x01");
    putLittle(file, 16, type, 2);
    putLittle(file, 18, machine, 2);
    putLittle(file, 20, 1, 4);         // version
    putLittle(file, 24, 0x401000, 8);  // entry
    putLittle(file, 32, 64, 8);        // program headers right after this header
    putLittle(file, 52, 64, 2);
    putLittle(file, 54, entrySize, 2);
    putLittle(file, 56, count, 2);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = 64 + i * 56;
      const bool interp = i == 0 && loader;
      putLittle(file, at, interp ? 3 : 1, 4);      // PT_INTERP or PT_LOAD
      putLittle(file, at + 4, interp ? 4 : 5, 4);  // R, or R+X
      if (interp) {
        // The string holds just the headers at this point, so its size is the offset at which the
        // name is appended below: 64 + 2 * 56 = 176 for two entries.
        putLittle(file, at + 8, file.size(), 8);
        putLittle(file, at + 32, loaderLength ? loaderLength : loader->size(), 8);
        putLittle(file, at + 40, loaderLength ? loaderLength : loader->size(), 8);
        putLittle(file, at + 48, 1, 8);
      } else {
        putLittle(file, at + 16, 0x400000, 8);  // the whole file at 0x400000
        putLittle(file, at + 24, 0x400000, 8);
        putLittle(file, at + 32, 4096, 8);
        putLittle(file, at + 40, 4096, 8);
        putLittle(file, at + 48, 4096, 8);
      }
    }
    if (loader) file += *loader;
    // Pads small files to the 4096 bytes that the loadable segments claim. Larger ones, such as
    // those with over a thousand program headers, keep their size.
    file.resize(std::max<std::size_t>(file.size(), 4096), '\xcc');
    return file;
  }
};

// Adds the closing NUL explicitly, as the loader's recorded length has to include it.
std::string withInterp(const std::string& name) {
  Elf elf;
  elf.loader = name + std::string(1, '\0');
  return elf.bytes();
}

// What this machine's kernel says of starting `bytes` as a program file: nothing when it
// started it, otherwise the kind of refusal its errno stands for.
std::optional<StartFailure> kernelVerdict(const std::string& bytes) {
  testing_support::TempDir dir;
  const std::string path = dir.path("program");
  // The mode is set right after writing, because a file without execute permission would be
  // refused with EACCES, which is read below as a fault of the interpreter.
  testing_support::writeFile(path, bytes);
  ::chmod(path.c_str(), 0755);
  const std::string output = dir.path("output");
  int report[2];
  // Close-on-exec is what signals success: when exec works, the child's write end closes and the
  // parent reads end of file; when it fails, the child sends its errno. The kind returned here if
  // no pipe can be had is one that no case expects, so the comparison fails instead of passing by
  // chance.
  if (::pipe2(report, O_CLOEXEC) != 0) return StartFailure::OutOfMemory;
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // The programs that start end on a breakpoint or at once: no core file of theirs.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // An empty file of the test's own for its standard streams: a shell reads nothing.
    const int own = ::open(output.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ::dup2(own, 0);
    ::dup2(own, 1);
    ::dup2(own, 2);
    // execv is used because, unlike execvp, it doesn't hand a file refused with ENOEXEC to a
    // shell, which would make plain text seem to start.
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    ::execv(path.c_str(), argv);
    // Saved at once, before another call can change errno.
    const int error = errno;
    ::write(report[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(report[1]);
  int error = 0;
  // The parent has closed its own write end by now; otherwise this read would never see end of
  // file after a successful exec.
  const bool refused = ::read(report[0], &error, sizeof error) == sizeof error;
  ::close(report[0]);
  // The status is collected only to reap the child. A program that starts and then dies by a
  // signal still counts as started.
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!refused) return std::nullopt;
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return StartFailure::InterpreterMissing;
    case EACCES:
    case EPERM:
      return StartFailure::InterpreterNotAllowed;
    // ENOEXEC lands here along with the other errors for malformed files, so the kernel's
    // different ways of refusing one compare as equal.
    default:
      return StartFailure::NotAProgram;
  }
}

// Verdicts are compared by these words so that a failed check prints something readable. Kinds
// without a name of their own share "other", so a new case expecting one of them needs a name here
// first.
std::string failureName(std::optional<StartFailure> failure) {
  if (!failure) return "starts";
  switch (*failure) {
    case StartFailure::InterpreterMissing:
      return "missing";
    case StartFailure::InterpreterNotAllowed:
      return "not allowed";
    case StartFailure::NotAProgram:
      return "not a program";
    default:
      return "other";
  }
}

// The machine programs are checked for is the one this test program was built for, as its
// own file says in bytes 4, 5 and 18-19 (little-endian or big-endian as byte 5 says).
TEST(ThisMachine, IsTheMachineOfTheRunningProgramsFile) {
  const std::string self = testing_support::readFile("/proc/self/exe");
  ASSERT_GE(self.size(), 20u);
  const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(self[at]); };
  // Bytes 18 and 19 are combined in the file's own order: 3E 00 in a little-endian file gives
  // 0x003E, which is 62.
  const std::uint16_t machine =
      byte(5) == 2 ? (byte(18) << 8 | byte(19)) : (byte(19) << 8 | byte(18));
  const host::ElfTarget target = host::thisMachine();
  EXPECT_EQ(target.elfClass, byte(4));
  EXPECT_EQ(target.byteOrder, byte(5));
  EXPECT_EQ(target.machine, machine);
  EXPECT_EQ(target.elfClass, sizeof(void*) == 8 ? 2 : 1);
}

// Each case as the check decides it, and as this machine's kernel decides it when the
// bytes are started from a file: they must agree.
TEST(CheckStart, DecidesAsTheSystemsExecDoes) {
  const host::ElfTarget target = host::thisMachine();
  // The builder writes only this class and byte order, so on other machines the kernel would
  // refuse even the cases meant to start.
  if (target.elfClass != 2 || target.byteOrder != 1) {
    GTEST_SKIP() << "the ELF cases are laid out for 64-bit little-endian machines";
  }
  const std::string shell = testing_support::readFile("/bin/sh");
  const auto loaderAt = shell.find("/lib");
  ASSERT_NE(loaderAt, std::string::npos) << "/bin/sh names no loader";
  // Takes the text from the first "/lib" up to the next NUL. The NUL itself is left out, since
  // withInterp adds one.
  const std::string shellLoader = shell.substr(loaderAt, shell.find('\0', loaderAt) - loaderAt);
  Elf noHeaders;
  noHeaders.count = 0;
  Elf oddEntries;
  oddEntries.entrySize = 32;
  Elf manyHeaders;
  // The table may take up to 65536 bytes: 1170 entries of 56 bytes make 65520 and fit, while one
  // more makes 65576 and doesn't.
  manyHeaders.count = 65536 / 56;
  Elf tooMany;
  tooMany.count = 65536 / 56 + 1;
  Elf shortName;
  shortName.loader = std::string(1, '\0');
  Elf unterminated;
  // Seven bytes with no NUL, and the recorded length is seven too, so the last byte of the name is
  // the h.
  unterminated.loader = "/bin/sh";
  Elf objectFile;
  objectFile.type = 1;
  Elf otherMachine;
  otherMachine.machine = 183;
  Elf longName;
  // The length 3 takes in the literal's own NUL.
  longName.loader = std::string("/x", 3);
  longName.loaderLength = 5000;
  Elf pastTheEnd;
  pastTheEnd.loader = std::string("/x", 3);
  // Two headers put the name at offset 176, so a length of 4000 ends at 4176, beyond the 4096-byte
  // file, yet stays short enough not to be refused as longer than a path.
  pastTheEnd.loaderLength = 4000;
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<StartFailure> failure;
    const char* reasonPart;
  };
  // A file of the test's own that no one may start, as a loader and as an interpreter.
  const testing_support::TempDir own;
  const std::string plainFile = own.path("plain-file");
  testing_support::writeFile(plainFile, "not a program\n");
  // For scripts, what counts is where the name ends. The blank after /bin/true ends it early, so
  // the 300 letters that follow do no harm, while /bin/sh run together with 300 letters has no end
  // within 256 bytes. With DOS line ends the carriage return belongs to the name, so the file
  // looked for doesn't exist.
  const std::vector<Case> cases{
      {"this machine's shell", shell, std::nullopt, ""},
      {"a program without a loader", Elf{}.bytes(), std::nullopt, ""},
      {"the shell cut to its ELF header", shell.substr(0, 64), StartFailure::NotAProgram,
       "program headers (bytes 64 to"},
      {"an ELF header cut short", shell.substr(0, 40), StartFailure::NotAProgram, "cut short"},
      {"no program headers", noHeaders.bytes(), StartFailure::NotAProgram, "no program headers"},
      {"program headers of another size", oddEntries.bytes(), StartFailure::NotAProgram,
       "32 bytes each"},
      {"as many program headers as the system reads", manyHeaders.bytes(), std::nullopt, ""},
      {"more program headers than the system reads", tooMany.bytes(), StartFailure::NotAProgram,
       "more than"},
      {"an object file", objectFile.bytes(), StartFailure::NotAProgram, "type 1"},
      {"a program for AArch64", otherMachine.bytes(), StartFailure::NotAProgram, "for AArch64"},
      {"a loader's name of one byte", shortName.bytes(), StartFailure::NotAProgram, "1 bytes long"},
      {"a loader's name longer than a path", longName.bytes(), StartFailure::NotAProgram,
       "5000 bytes long"},
      {"a loader's name past the end", pastTheEnd.bytes(), StartFailure::NotAProgram,
       "lies beyond its end"},
      {"a loader's name without its NUL", unterminated.bytes(), StartFailure::NotAProgram, "NUL"},
      {"the shell's own loader", withInterp(shellLoader), std::nullopt, ""},
      {"a loader that is not there", withInterp("/nonexistent/ld.so"),
       StartFailure::InterpreterMissing, "the program's loader /nonexistent/ld.so is not there"},
      {"a loader named with a terminal's title and cursor report",
       withInterp("/lib/\x1b]2;title\x07\x1b[6n"), StartFailure::InterpreterMissing,
       "the program's loader /lib/\\x1B]2;title\\x07\\x1B[6n is not there"},
      {"a loader that may not start", withInterp(plainFile), StartFailure::InterpreterNotAllowed,
       "may be started"},
      {"a script", "#!/bin/sh\nexit 0\n", std::nullopt, ""},
      {"a script with an argument", "#! /usr/bin/env true\n", std::nullopt, ""},
      {"a #! line without a line feed", "#!/bin/echo", std::nullopt, ""},
      {"a long line whose name ends early", "#!/bin/true " + std::string(300, 'x'), std::nullopt,
       ""},
      {"a name that does not end in 256 bytes", "#!/bin/sh" + std::string(300, 'x'),
       StartFailure::NotAProgram, "does not end within the 256 bytes"},
      {"a #! line of blanks", "#!   \n", StartFailure::NotAProgram, "names no interpreter"},
      {"#! and nothing else", "#!", StartFailure::InterpreterNotAllowed, "empty interpreter"},
      {"an interpreter that is not there", "#!/nonexistent -x\n", StartFailure::InterpreterMissing,
       "the script's interpreter /nonexistent is not there"},
      {"an interpreter named with C1 and bidirectional controls",
       "#!/bin/\xc2\x9b"
       "6n\xe2\x80\xae\n",
       StartFailure::InterpreterMissing,
       "the script's interpreter /bin/\\u009B6n\\u202E is not there"},
      {"an interpreter that may not start", "#!" + plainFile + "\n",
       StartFailure::InterpreterNotAllowed, "may be started"},
      {"DOS line ends", "#!/bin/sh\r\nexit 0\r\n", StartFailure::InterpreterMissing,
       "carriage return"},
      {"text without #!", "echo hello\n", StartFailure::NotAProgram, "neither"},
      {"zeros", std::string(64, '\0'), StartFailure::NotAProgram, "neither"},
  };
  for (const auto& c : cases) {
    const pc::StartVerdict verdict = host::checkStart(readerOf(c.bytes), c.bytes.size(), target);
    EXPECT_EQ(failureName(verdict.failure), failureName(c.failure))
        << c.what << ": " << verdict.reason;
    // An empty fragment is found in any text, so the cases that start ask nothing of the reason.
    EXPECT_NE(verdict.reason.find(c.reasonPart), std::string::npos)
        << c.what << ": " << verdict.reason;
    // Compared with the expectation, not with the check's verdict, so a failure shows which of the
    // two sides disagrees.
    EXPECT_EQ(failureName(kernelVerdict(c.bytes)), failureName(c.failure))
        << c.what << " (the kernel)";
  }
}

}  // namespace

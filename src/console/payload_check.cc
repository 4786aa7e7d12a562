/*
 * Judges from a payload's first bytes and its whole length whether it could be started, and words
 * the reason when it could not. checkPayload tests the length first, then hands an ELF head to
 * checkElf and a "#!" head to checkScript. Both end in checkStartable, which asks the program
 * loader about the file the payload itself depends on. In the functions that return a verdict,
 * `{}` carries number 0 and so means success. keepHead collects the first bytes from successive
 * pieces, and describePayload words the same fields without judging them.
 */
#include "console/payload_check.h"

#include <algorithm>
#include <string_view>

#include "console/runtime_error.h"

namespace console {

namespace {

// Offsets and values of the ELF identification and header.
constexpr std::size_t kElfClass = 4;
constexpr std::size_t kElfData = 5;
constexpr std::size_t kElfType = 16;
constexpr std::size_t kElfMachine = 18;
// The machine field, two bytes at 18, is the last one read under this bound, so it ends at 20.
constexpr std::size_t kElfHeaderStart = 20;       // enough to read type and machine
constexpr std::uint32_t kSegmentInterpreter = 3;  // PT_INTERP: the program's loader
constexpr std::uint16_t kTypeExecutable = 2;
constexpr std::uint16_t kTypeShared = 3;  // position-independent programs

// The length is tested first, so a shorter head is never indexed.
bool isElf(std::span<const std::uint8_t> head) {
  return head.size() >= 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
}

bool isScript(std::span<const std::uint8_t> head) {
  return head.size() >= 2 && head[0] == '#' && head[1] == '!';
}

// Any `order` other than 2 is read as little-endian. The caller must have made sure that `at + 1`
// lies inside `b`. The bytes 3E 00 give 62 in order 1 and 15872 in order 2.
std::uint16_t read16(std::span<const std::uint8_t> b, std::size_t at, std::uint8_t order) {
  return order == 2 ? static_cast<std::uint16_t>((b[at] << 8) | b[at + 1])
                    : static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Gathers the bytes from the most significant down, so a little-endian field is walked backwards:
// four bytes at 28 are taken as 31, 30, 29, 28. There is no bounds check here, and more than eight
// bytes would not fit the result.
std::uint64_t readNumber(std::span<const std::uint8_t> b, std::size_t at, std::size_t bytes,
                         std::uint8_t order) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < bytes; ++i) {
    const std::size_t index = order == 2 ? at + i : at + bytes - 1 - i;
    value = (value << 8) | b[index];
  }
  return value;
}

// Where an ELF class keeps the program header table and what its entries hold.
struct ElfLayout {
  // Offsets of fields, except phoffBytes, which is the width of the field at phoff; the fields at
  // phentsize and phnum are two bytes wide.
  std::size_t phoff, phoffBytes, phentsize, phnum;  // in the file header
  // Offsets from the start of an entry; wordBytes is the width of both fields.
  std::size_t offset, filesz, wordBytes;            // in a program header
};

constexpr ElfLayout kElf32{28, 4, 42, 44, 4, 16, 4};
constexpr ElfLayout kElf64{32, 8, 54, 56, 8, 32, 8};

// The path of the loader an ELF program names (its PT_INTERP segment), when that lies in
// `head`; empty for a program that names none or one out of reach.
std::string loaderOf(std::span<const std::uint8_t> head, std::uint8_t elfClass,
                     std::uint8_t order) {
  // Every class but 2 gets the 32-bit layout; checkElf has matched the class against the target
  // before it calls this.
  const ElfLayout& l = elfClass == 2 ? kElf64 : kElf32;
  // The entry count is the furthest header field read, so a 64-bit head needs 58 bytes and a
  // 32-bit one 46.
  if (head.size() < l.phnum + 2) return {};
  const std::uint64_t table = readNumber(head, l.phoff, l.phoffBytes, order);
  const std::uint64_t entry = readNumber(head, l.phentsize, 2, order);
  const std::uint64_t count = readNumber(head, l.phnum, 2, order);
  // With the table's start bounded here, and entry size and count being 16-bit values, the sums in
  // the loop cannot wrap around.
  if (table > head.size()) return {};
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t at = table + i * entry;
    // An entry must reach past its file size field (40 bytes in the 64-bit layout, 20 in the
    // 32-bit one) and lie wholly in the head, or the reads below would leave it. An entry size of
    // 0 ends the search here as well.
    if (entry < l.filesz + l.wordBytes || at + entry > head.size()) return {};
    // The segment type is the first four bytes of an entry in both classes.
    if (readNumber(head, at, 4, order) != kSegmentInterpreter) continue;
    const std::uint64_t offset = readNumber(head, at + l.offset, l.wordBytes, order);
    const std::uint64_t size = readNumber(head, at + l.filesz, l.wordBytes, order);
    // Written as a subtraction because `offset + size` could wrap with values taken from the file.
    // With a head of 4096 bytes and an offset of 4000, a size of 96 still fits and 97 does not.
    if (size == 0 || offset > head.size() || size > head.size() - offset) return {};
    std::string path(reinterpret_cast<const char*>(head.data() + offset), size);
    // The segment holds the path with its terminating zero; without one, find gives npos and the
    // whole segment is kept.
    return path.substr(0, path.find('\0'));
  }
  return {};
}

// ELF machine numbers: those this program can be built for, with the names reports use.
enum ElfMachine : std::uint16_t {
  kI386 = 3,
  kMips = 8,
  kPowerPc = 20,
  kPowerPc64 = 21,
  kS390 = 22,
  kArm = 40,
  kX8664 = 62,
  kAArch64 = 183,
  kRiscV = 243,
  kLoongArch = 258,
};

struct MachineName {
  std::uint16_t machine;
  const char* name;
};

constexpr MachineName kMachineNames[] = {
    {kI386, "i386"},       {kMips, "MIPS"},
    {kPowerPc, "PowerPC"}, {kPowerPc64, "64-bit PowerPC"},
    {kS390, "S/390"},      {kArm, "ARM"},
    {kX8664, "x86-64"},    {kAArch64, "AArch64"},
    {kRiscV, "RISC-V"},    {kLoongArch, "LoongArch"},
};

// A number not in the table still gets a text: 2 becomes "machine 2".
std::string machineName(std::uint16_t machine) {
  for (const auto& known : kMachineNames) {
    if (known.machine == machine) return known.name;
  }
  return "machine " + std::to_string(machine);
}

std::string className(std::uint8_t elfClass) {
  return elfClass == 1 ? "32-bit" : elfClass == 2 ? "64-bit" : "unknown-class";
}

std::string orderName(std::uint8_t order) {
  return order == 1 ? "little-endian" : order == 2 ? "big-endian" : "unknown byte order";
}

// The interpreter a "#!" line names, as the system reads it: after "#!" and blanks, up to
// the next blank or the line's end. Empty when the line has none; `complete` false when
// the line does not end within the bytes the system reads.
std::string interpreterOf(std::span<const std::uint8_t> head, bool& complete) {
  // The head must already be known to start with "#!"; with fewer than two bytes the substr below
  // would throw.
  const std::string_view text(reinterpret_cast<const char*>(head.data()),
                              std::min(head.size(), kScriptLineBytes));
  const auto end = text.find('\n');
  // The line end itself must be among the bytes read, so at most 255 characters can come before
  // it.
  complete = end != std::string_view::npos;
  // `end` counts from the start of the text but the length from after "#!", hence the 2 taken off:
  // in "#!/bin/sh" the line ends at 9 and 7 characters remain.
  std::string_view line = text.substr(2, complete ? end - 2 : std::string_view::npos);
  const auto start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  line.remove_prefix(start);
  // Only blanks and tabs end the name, so a carriage return right after it stays attached;
  // checkScript relies on that to recognise DOS line ends.
  return std::string(line.substr(0, line.find_first_of(" \t")));
}

PayloadVerdict notAProgram(const std::string& why) {
  return {err::kBadProgramHeader, "the payload is not a program for this machine: " + why};
}

// Whether the program file at `path` that the payload needs (`what`, in words) can start.
PayloadVerdict checkStartable(const pc::ProgramLoader& loader, const std::string& path,
                              const std::string& what) {
  // There is no default: NotAllowed leaves the switch for the access error below, and so would a
  // state that has no case.
  switch (loader.programFileState(path)) {
    case pc::ProgramLoader::FileState::Runnable:
      return {};
    case pc::ProgramLoader::FileState::Missing:
      return {err::kFileNotFound, what + path + " is not there"};
    case pc::ProgramLoader::FileState::NotAllowed:
      break;
  }
  return {err::kAccessDenied, what + path + " is not a program that may be started"};
}

PayloadVerdict checkElf(std::span<const std::uint8_t> head, const ElfTarget& target,
                        const pc::ProgramLoader& loader) {
  // Comes before the reads by index below, which reach up to byte 19.
  if (head.size() < kElfHeaderStart) return notAProgram("an ELF header cut short");
  const std::uint8_t order = head[kElfData];
  // Read in the byte order the file declares and not the target's, so that the reason names the
  // right machine for a foreign program.
  const std::uint16_t machine = read16(head, kElfMachine, order);
  const std::uint16_t type = read16(head, kElfType, order);
  const std::string what = className(head[kElfClass]) + " " + orderName(order) +
                           " ELF program for " + machineName(machine);
  if (head[kElfClass] != target.elfClass || order != target.byteOrder ||
      machine != target.machine) {
    return notAProgram("a " + what + ", this machine runs " + className(target.elfClass) + " " +
                       orderName(target.byteOrder) + " " + machineName(target.machine));
  }
  // Object files (type 1) and core dumps (type 4) carry the same identification as programs and
  // are turned away here.
  if (type != kTypeExecutable && type != kTypeShared) {
    return notAProgram("an ELF file that is not a program (type " + std::to_string(type) + ")");
  }
  const std::string programLoader = loaderOf(head, head[kElfClass], order);
  // No loader found is no failure: the program may be statically linked, or its loader's name may
  // lie beyond the head.
  if (programLoader.empty()) return {};
  return checkStartable(loader, programLoader, "the program's loader ");
}

PayloadVerdict checkScript(std::span<const std::uint8_t> head, const pc::ProgramLoader& loader) {
  bool complete = false;
  const std::string interpreter = interpreterOf(head, complete);
  // Tested before the name is used, because a line cut off at the limit may have given only part
  // of it.
  if (!complete) {
    return notAProgram("its #! line is longer than " + std::to_string(kScriptLineBytes - 1) +
                       " characters");
  }
  if (interpreter.empty()) return notAProgram("its #! line names no interpreter");
  // back() needs the empty case to be gone already. Only a carriage return directly after the name
  // is seen here; one after an argument is not part of `interpreter`.
  if (interpreter.back() == '\r') {
    return {err::kFileNotFound,
            "the script's interpreter " + interpreter.substr(0, interpreter.size() - 1) +
                " is followed by a carriage return (the script has DOS line ends), so the "
                "interpreter named is not there"};
  }
  return checkStartable(loader, interpreter, "the script's interpreter ");
}

}  // namespace

void keepHead(std::vector<std::uint8_t>& head, std::span<const std::uint8_t> piece) {
  // `head` must not be longer than kPayloadHeadBytes, or the unsigned difference would wrap. With
  // 4000 bytes held, a piece of 500 adds 96, and once the head is full further pieces add nothing.
  const std::size_t more = std::min(piece.size(), kPayloadHeadBytes - head.size());
  head.insert(head.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(more));
}

ElfTarget thisMachine() {
  ElfTarget target;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  target.byteOrder = 2;
#else
  target.byteOrder = 1;
#endif
  // Taken from the pointer width and not from the machine, since an x86-64 build with 4-byte
  // pointers makes 32-bit class programs.
  target.elfClass = sizeof(void*) == 8 ? 2 : 1;
#if defined(__EMSCRIPTEN__)
  target.machine = 0;  // a browser starts no programs
#elif defined(__x86_64__)
  target.machine = kX8664;
#elif defined(__i386__)
  target.machine = kI386;
#elif defined(__aarch64__)
  target.machine = kAArch64;
#elif defined(__arm__)
  target.machine = kArm;
#elif defined(__riscv)
  target.machine = kRiscV;
#elif defined(__powerpc64__)
  // Has to be tested before __powerpc__, which 64-bit compilers define as well.
  target.machine = kPowerPc64;
#elif defined(__powerpc__)
  target.machine = kPowerPc;
#elif defined(__s390__)
  target.machine = kS390;
#elif defined(__mips__)
  target.machine = kMips;
#elif defined(__loongarch__)
  target.machine = kLoongArch;
#endif
  // When no branch above matched, `machine` is still its initial 0.
  return target;
}

PayloadVerdict checkPayloadSize(std::uint64_t size) {
  // The limit itself is allowed: 268435456 bytes pass, one more does not.
  if (size <= kMaxProgramBytes) return {};
  return {err::kProgramTooBig, "the payload is " + std::to_string(size) + " bytes, more than the " +
                                   std::to_string(kMaxProgramBytes) + " bytes the loader takes"};
}

PayloadVerdict checkPayload(std::span<const std::uint8_t> head, std::uint64_t size,
                            const pc::ProgramLoader& loader, const ElfTarget& target) {
  // The size is judged before the content, so an oversized payload gets error 258 whatever its
  // head holds.
  if (auto verdict = checkPayloadSize(size); !verdict.runnable()) return verdict;
  if (size == 0) return notAProgram("it is empty");
  if (isElf(head)) return checkElf(head, target, loader);
  if (isScript(head)) return checkScript(head, loader);
  return notAProgram("neither an ELF program nor a script starting with #!");
}

std::string describePayload(std::span<const std::uint8_t> head) {
  // An ELF head of fewer than 20 bytes fails this test and ends at the last text, as its machine
  // field cannot be read.
  if (isElf(head) && head.size() >= kElfHeaderStart) {
    const std::uint8_t order = head[kElfData];
    return className(head[kElfClass]) + " " + orderName(order) + " ELF program for " +
           machineName(read16(head, kElfMachine, order));
  }
  if (isScript(head)) {
    bool complete = false;
    // `complete` is ignored, so an overlong line is described by as much of the name as was read.
    return "script for " + interpreterOf(head, complete);
  }
  return "neither an ELF program nor a #! script";
}

}  // namespace console

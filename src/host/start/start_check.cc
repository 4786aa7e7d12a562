#include "host/start/start_check.h"

#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#include "console/shown_text.h"

// This program's own ELF file header, which the linker puts at the start of its image: the
// class, byte order and machine of the programs this machine runs.
extern "C" const ElfW(Ehdr) __ehdr_start;

namespace host {

namespace {

// Where the fields read here lie: in the file header and a program header of each class,
// and, for the identification and e_type and e_machine, in both classes alike.
constexpr std::size_t kElfType = offsetof(Elf32_Ehdr, e_type);
constexpr std::size_t kElfMachine = offsetof(Elf32_Ehdr, e_machine);
constexpr std::size_t kElfIdentified = offsetof(Elf32_Ehdr, e_version);  // type and machine
constexpr std::size_t kHalfBytes = sizeof(Elf32_Half);
constexpr std::size_t kSegmentType = offsetof(Elf32_Phdr, p_type);
static_assert(kElfType == offsetof(Elf64_Ehdr, e_type) &&
              kElfMachine == offsetof(Elf64_Ehdr, e_machine) &&
              kSegmentType == offsetof(Elf64_Phdr, p_type));
// The most program header bytes the system reads.
constexpr std::uint64_t kMaxProgramHeaderBytes = 65536;
// The longest path the system takes, its closing NUL included.
constexpr std::uint64_t kPathMax = 4096;
// The system reads at most this much of a script's "#!" line.
constexpr std::size_t kScriptLineBytes = 256;

// Where an ELF class keeps its file header's fields and a program header's.
struct ElfLayout {
  std::size_t headerSize;
  std::size_t phoff, phoffBytes, phentsize, phnum;   // in the file header
  std::size_t entrySize, offset, filesz, wordBytes;  // of a program header
};

template <typename Header, typename ProgramHeader>
constexpr ElfLayout layoutOf() {
  return {sizeof(Header),
          offsetof(Header, e_phoff),
          sizeof(Header::e_phoff),
          offsetof(Header, e_phentsize),
          offsetof(Header, e_phnum),
          sizeof(ProgramHeader),
          offsetof(ProgramHeader, p_offset),
          offsetof(ProgramHeader, p_filesz),
          sizeof(ProgramHeader::p_offset)};
}

constexpr ElfLayout kElf32 = layoutOf<Elf32_Ehdr, Elf32_Phdr>();
constexpr ElfLayout kElf64 = layoutOf<Elf64_Ehdr, Elf64_Phdr>();

// The machines that reports name in words; any other is given by its number.
struct MachineName {
  std::uint16_t machine;
  const char* name;
};

constexpr MachineName kMachineNames[] = {
    {EM_386, "i386"},      {EM_MIPS, "MIPS"},
    {EM_PPC, "PowerPC"},   {EM_PPC64, "64-bit PowerPC"},
    {EM_S390, "S/390"},    {EM_ARM, "ARM"},
    {EM_X86_64, "x86-64"}, {EM_AARCH64, "AArch64"},
    {EM_RISCV, "RISC-V"},  {EM_LOONGARCH, "LoongArch"},
};

std::string machineName(std::uint16_t machine) {
  for (const auto& known : kMachineNames) {
    if (known.machine == machine) return known.name;
  }
  return "machine " + std::to_string(machine);
}

std::string className(std::uint8_t elfClass) {
  return elfClass == ELFCLASS32 ? "32-bit" : elfClass == ELFCLASS64 ? "64-bit" : "unknown-class";
}

std::string orderName(std::uint8_t order) {
  return order == ELFDATA2LSB   ? "little-endian"
         : order == ELFDATA2MSB ? "big-endian"
                                : "unknown byte order";
}

// Up to `size` bytes at `offset`, fewer where the program ends.
std::vector<std::uint8_t> bytesAt(const ProgramReader& read, std::uint64_t offset,
                                  std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::size_t got = 0;
  while (got < size) {
    const std::size_t n = read(offset + got, bytes.data() + got, size - got);
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  return bytes;
}

std::uint64_t number(std::span<const std::uint8_t> b, std::size_t at, std::size_t bytes,
                     std::uint8_t order) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < bytes; ++i) {
    const std::size_t index = order == ELFDATA2MSB ? at + i : at + bytes - 1 - i;
    value = (value << 8) | b[index];
  }
  return value;
}

bool isElf(std::span<const std::uint8_t> head) {
  return head.size() >= SELFMAG && std::memcmp(head.data(), ELFMAG, SELFMAG) == 0;
}

bool isScript(std::span<const std::uint8_t> head) {
  return head.size() >= 2 && head[0] == '#' && head[1] == '!';
}

std::string elfIdentity(std::span<const std::uint8_t> head) {
  const std::uint8_t order = head[EI_DATA];
  return className(head[EI_CLASS]) + " " + orderName(order) + " ELF program for " +
         machineName(static_cast<std::uint16_t>(number(head, kElfMachine, kHalfBytes, order)));
}

pc::StartVerdict refused(pc::StartFailure failure, std::string reason) {
  return {failure, std::move(reason)};
}

pc::StartVerdict notAProgram(const std::string& why) {
  return refused(pc::StartFailure::NotAProgram,
                 "the payload is not a program for this machine: " + why);
}

// Whether the program file at `path` that the payload needs (`what`, in words) can start.
// The name comes from the payload, so it is shown escaped.
pc::StartVerdict checkStartable(const std::string& path, const std::string& what) {
  const std::string named = what + console::shownText(path);
  switch (programFileState(path)) {
    case FileState::Runnable:
      return {};
    case FileState::Missing:
      return refused(pc::StartFailure::InterpreterMissing, named + " is not there");
    case FileState::NotAllowed:
      break;
  }
  return refused(pc::StartFailure::InterpreterNotAllowed,
                 named + " is not a program that may be started");
}

// The program's loader, named by its first PT_INTERP segment, as the system checks it.
pc::StartVerdict checkProgramLoader(const ProgramReader& read, std::uint64_t size,
                                    std::span<const std::uint8_t> entry, const ElfLayout& l,
                                    std::uint8_t order) {
  const std::uint64_t offset = number(entry, l.offset, l.wordBytes, order);
  const std::uint64_t length = number(entry, l.filesz, l.wordBytes, order);
  if (length < 2 || length > kPathMax) {
    return notAProgram("the name of its loader is " + std::to_string(length) + " bytes long");
  }
  if (offset > size || length > size - offset) {
    return notAProgram("the name of its loader lies beyond its end");
  }
  const auto name = bytesAt(read, offset, static_cast<std::size_t>(length));
  if (name.size() != length || name.back() != 0) {
    return notAProgram("the name of its loader does not end in a NUL byte");
  }
  const std::string path(reinterpret_cast<const char*>(name.data()));
  return checkStartable(path, "the program's loader ");
}

pc::StartVerdict checkProgramHeaders(const ProgramReader& read, std::uint64_t size,
                                     std::span<const std::uint8_t> header, const ElfLayout& l) {
  const std::uint8_t order = header[EI_DATA];
  const std::uint64_t table = number(header, l.phoff, l.phoffBytes, order);
  const std::uint64_t entrySize = number(header, l.phentsize, kHalfBytes, order);
  const std::uint64_t count = number(header, l.phnum, kHalfBytes, order);
  if (entrySize != l.entrySize) {
    return notAProgram("its program headers are " + std::to_string(entrySize) +
                       " bytes each, not " + std::to_string(l.entrySize));
  }
  const std::uint64_t tableSize = entrySize * count;
  if (count == 0) return notAProgram("it has no program headers");
  if (tableSize > kMaxProgramHeaderBytes) {
    return notAProgram("its " + std::to_string(count) + " program headers are more than the " +
                       std::to_string(kMaxProgramHeaderBytes) + " bytes the system reads");
  }
  if (table > size || tableSize > size - table) {
    return notAProgram("its program headers (bytes " + std::to_string(table) + " to " +
                       std::to_string(table + tableSize) + ") lie beyond its end (" +
                       std::to_string(size) + " bytes)");
  }
  const auto entries = bytesAt(read, table, static_cast<std::size_t>(tableSize));
  if (entries.size() != tableSize) return notAProgram("its program headers cannot be read");
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto entry = std::span(entries).subspan(static_cast<std::size_t>(i * entrySize),
                                                  static_cast<std::size_t>(entrySize));
    if (number(entry, kSegmentType, sizeof(Elf32_Word), order) == PT_INTERP) {
      return checkProgramLoader(read, size, entry, l, order);
    }
  }
  return {};
}

pc::StartVerdict checkElf(const ProgramReader& read, std::uint64_t size,
                          std::span<const std::uint8_t> head, const ElfTarget& target) {
  if (head.size() < kElfIdentified) return notAProgram("an ELF header cut short");
  const std::uint8_t order = head[EI_DATA];
  const auto machine = static_cast<std::uint16_t>(number(head, kElfMachine, kHalfBytes, order));
  const auto type = number(head, kElfType, kHalfBytes, order);
  if (head[EI_CLASS] != target.elfClass || order != target.byteOrder || machine != target.machine) {
    return notAProgram("a " + elfIdentity(head) + ", this machine runs " +
                       className(target.elfClass) + " " + orderName(target.byteOrder) + " " +
                       machineName(target.machine));
  }
  if (type != ET_EXEC && type != ET_DYN) {
    return notAProgram("an ELF file that is not a program (type " + std::to_string(type) + ")");
  }
  const ElfLayout& layout = target.elfClass == ELFCLASS64 ? kElf64 : kElf32;
  if (head.size() < layout.headerSize) return notAProgram("an ELF header cut short");
  return checkProgramHeaders(read, size, head, layout);
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// What the system reads of a "#!" line.
struct ScriptLine {
  bool cutShort = false;  // the interpreter's name does not end within the bytes read
  bool named = false;     // the line names an interpreter (its name may still be empty)
  std::string interpreter;
};

// The "#!" line as the system reads it: its first 256 bytes (NULs after a shorter file),
// the line up to a line feed, or, without one, as far as those bytes go provided the name
// ends before them. After "#!" and blanks the name runs up to a blank or a NUL; a NUL right
// there names an empty one.
ScriptLine scriptLineOf(std::span<const std::uint8_t> head) {
  std::string line(kScriptLineBytes, '\0');
  std::copy_n(head.begin(), std::min(head.size(), kScriptLineBytes), line.begin());
  const std::string_view terminators(" \t\0", 3);
  ScriptLine result;
  auto end = line.find('\n');
  if (end == std::string::npos) {
    const auto first = line.find_first_not_of(" \t", 2);
    if (first == std::string::npos) return result;
    if (line.find_first_of(terminators, first) == std::string::npos) {
      result.cutShort = true;
      return result;
    }
    end = kScriptLineBytes - 1;
  }
  while (end > 2 && isBlank(line[end - 1])) --end;
  const auto start = line.find_first_not_of(" \t", 2);
  if (start >= end) return result;
  const auto stop = std::min<std::size_t>(line.find_first_of(terminators, start), end);
  result.named = true;
  result.interpreter = line.substr(start, stop - start);
  return result;
}

pc::StartVerdict checkScript(std::span<const std::uint8_t> head) {
  const ScriptLine line = scriptLineOf(head);
  if (line.cutShort) {
    return notAProgram("the name of its interpreter does not end within the " +
                       std::to_string(kScriptLineBytes) + " bytes of its #! line that are read");
  }
  if (!line.named) return notAProgram("its #! line names no interpreter");
  const std::string& interpreter = line.interpreter;
  if (interpreter.empty()) {
    return refused(pc::StartFailure::InterpreterNotAllowed,
                   "the script's #! line names an empty interpreter (a NUL byte)");
  }
  if (interpreter.back() == '\r') {
    return refused(pc::StartFailure::InterpreterMissing,
                   "the script's interpreter " +
                       console::shownText(interpreter.substr(0, interpreter.size() - 1)) +
                       " is followed by a carriage return (the script has DOS line ends), so "
                       "the interpreter named is not there");
  }
  return checkStartable(interpreter, "the script's interpreter ");
}

}  // namespace

ElfTarget thisMachine() {
  return {__ehdr_start.e_ident[EI_CLASS], __ehdr_start.e_ident[EI_DATA], __ehdr_start.e_machine};
}

pc::StartVerdict checkStart(const ProgramReader& read, std::uint64_t size,
                            const ElfTarget& target) {
  if (size == 0) return notAProgram("it is empty");
  const auto head =
      bytesAt(read, 0, static_cast<std::size_t>(std::min<std::uint64_t>(size, kScriptLineBytes)));
  if (isElf(head)) return checkElf(read, size, head, target);
  if (isScript(head)) return checkScript(head);
  return notAProgram("neither an ELF program nor a script starting with #!");
}

FileState programFileState(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? FileState::Missing : FileState::NotAllowed;
  }
  if (!S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0) return FileState::NotAllowed;
  return FileState::Runnable;
}

std::string describeProgram(std::span<const std::uint8_t> head) {
  if (isElf(head) && head.size() >= kElfIdentified) return elfIdentity(head);
  if (isScript(head)) {
    const ScriptLine line = scriptLineOf(head);
    return line.interpreter.empty() ? "script naming no interpreter"
                                    : "script for " + console::shownText(line.interpreter);
  }
  return "neither an ELF program nor a #! script";
}

}  // namespace host

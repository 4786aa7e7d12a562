#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "pc/program_loader.h"

namespace host {

// What an ELF program for a machine carries in its identification.
struct ElfTarget {
  std::uint8_t elfClass = 0;   // e_ident[EI_CLASS]: ELFCLASS32 or ELFCLASS64
  std::uint8_t byteOrder = 0;  // e_ident[EI_DATA]: ELFDATA2LSB or ELFDATA2MSB
  std::uint16_t machine = 0;   // e_machine: EM_X86_64, ...
};

// The ELF identity of programs built for the machine this program was built for: its own.
ElfTarget thisMachine();

// Reads up to `size` bytes at `offset` of a program into `into` and says how many it read;
// fewer only at the program's end.
using ProgramReader =
    std::function<std::size_t(std::uint64_t offset, std::uint8_t* into, std::size_t size)>;

// Whether the system would start the program of `size` bytes that `read` reads, by the
// rules its exec applies before the new program runs: an ELF program for `target` (an
// executable or a position-independent one) whose program headers lie in the file, and
// whose loader, if it names one, can be started; or a script whose "#!" line, as the
// system reads it, names an interpreter that can be started.
pc::StartVerdict checkStart(const ProgramReader& read, std::uint64_t size,
                            const ElfTarget& target = thisMachine());

// Whether the program file at `path` (a script's interpreter, a program's loader) can be
// started.
enum class FileState { Runnable, Missing, NotAllowed };
FileState programFileState(const std::string& path);

// How many of a program's first bytes describeProgram looks at.
inline constexpr std::size_t kDescribedBytes = 256;

// A few words on what a program is, from its first bytes, for `glx info`: "64-bit
// little-endian ELF program for x86-64", "script for /bin/sh", ...
std::string describeProgram(std::span<const std::uint8_t> head);

}  // namespace host

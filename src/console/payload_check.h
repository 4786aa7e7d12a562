#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pc/program_loader.h"

namespace console {

// The largest next program the loader takes (error 258 beyond).
inline constexpr std::uint64_t kMaxProgramBytes = 256ull * 1024 * 1024;
// How much of a payload's start the check reads: enough for an ELF program's headers and
// the name of its loader, which linkers put right after them.
inline constexpr std::size_t kPayloadHeadBytes = 4096;
// The system reads at most this much of a script's "#!" line.
inline constexpr std::size_t kScriptLineBytes = 256;

// What an ELF program for this machine carries in its identification.
struct ElfTarget {
  std::uint8_t elfClass = 0;   // 1: 32-bit, 2: 64-bit
  std::uint8_t byteOrder = 0;  // 1: little-endian, 2: big-endian
  std::uint16_t machine = 0;   // e_machine; 0 when the build knows no ELF machine
};

// The ELF identity of programs built for the machine this program was built for.
ElfTarget thisMachine();

// What starting a payload would give: 0 when it is a program this machine can start,
// otherwise the run-time error number and why, in words.
struct PayloadVerdict {
  int number = 0;
  std::string reason;
  bool runnable() const { return number == 0; }
};

// The one check of what a runnable next program is, shared by chaining and by the glx
// tool: an ELF program for `target` (class, byte order, machine; an executable or a
// position-independent one) whose loader, if it names one, `loader` can start, or a script
// whose "#!" line names an interpreter that `loader` can start; at most kMaxProgramBytes. `head` is
// the payload's first bytes (up to kPayloadHeadBytes), `size` its whole length.
PayloadVerdict checkPayload(std::span<const std::uint8_t> head, std::uint64_t size,
                            const pc::ProgramLoader& loader,
                            const ElfTarget& target = thisMachine());

// Adds what `head` still lacks of the payload's first kPayloadHeadBytes from `piece`, the
// next bytes read.
void keepHead(std::vector<std::uint8_t>& head, std::span<const std::uint8_t> piece);

// The size part of the check alone: error 258 beyond kMaxProgramBytes.
PayloadVerdict checkPayloadSize(std::uint64_t size);

// A few words on what the payload is, for `glx info`: "64-bit ELF program for x86-64",
// "script for /bin/sh", ...
std::string describePayload(std::span<const std::uint8_t> head);

}  // namespace console

// Arbitrary bytes as a next program, checked by the host's loader rules (the ELF program
// headers and loader name, the "#!" line) for a 64-bit little-endian x86-64 machine: the
// check reads only within the bytes, and its verdict follows the bytes' kind.
#include <elf.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "fuzz_check.h"
#include "host/start/start_check.h"

namespace {

using fuzzing::require;

constexpr host::ElfTarget kX8664{ELFCLASS64, ELFDATA2LSB, EM_X86_64};

bool startsWith(std::span<const std::uint8_t> bytes, const char* prefix, std::size_t size) {
  return bytes.size() >= size && std::memcmp(bytes.data(), prefix, size) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto read = [bytes](std::uint64_t offset, std::uint8_t* into, std::size_t n) {
    if (offset >= bytes.size()) return std::size_t{0};
    const std::size_t count = std::min<std::size_t>(n, bytes.size() - offset);
    std::memcpy(into, bytes.data() + offset, count);
    return count;
  };
  const pc::StartVerdict verdict = host::checkStart(read, size, kX8664);
  require(verdict.startable() == verdict.reason.empty(), "a reason without a refusal, or none");
  const bool elf = startsWith(bytes,
                              "\x7f"
                              "ELF",
                              4);
  const bool script = startsWith(bytes, "#!", 2);
  if (!elf && !script) {
    require(verdict.failure == pc::StartFailure::NotAProgram, "neither kind, yet not refused");
  }
  if (elf && size < 64) require(!verdict.startable(), "an ELF header cut short was taken");
  host::describeProgram(bytes.first(std::min(size, host::kDescribedBytes)));
  return 0;
}

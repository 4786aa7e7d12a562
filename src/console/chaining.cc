#include "console/chaining.h"

#include <array>
#include <vector>

#include "console/dos_files.h"
#include "console/glx_format.h"
#include "console/runtime_error.h"

namespace console {

namespace {

// The largest next program the loader takes.
constexpr std::uint64_t kMaxProgramBytes = 256ull * 1024 * 1024;
constexpr std::size_t kChunk = 64 * 1024;

// Reads up to `size` bytes, as many reads as it takes; fewer only at the file's end.
std::size_t readFully(pc::DiskFile& file, std::uint8_t* out, std::size_t size,
                      const std::string& name) {
  std::size_t got = 0;
  while (got < size) {
    pc::DiskError error = pc::DiskError::None;
    const std::size_t n = file.read(out + got, size - got, error);
    if (error != pc::DiskError::None) raise(errorNumberFor(error), name);
    if (n == 0) break;
    got += n;
  }
  return got;
}

}  // namespace

std::string chainFileName(std::string_view name) {
  const auto slash = name.rfind('\\');
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const std::string_view tail = base.size() > 4 ? base.substr(base.size() - 4) : base;
  std::string full(name);
  if (tail.find('.') == std::string_view::npos) full += ".GLX";
  return full;
}

void chainTo(RunContext& context, std::string_view name, const pc::HandoverBytes& handover) {
  context.enterService();
  const std::string fileName = chainFileName(name);
  checkFileName(fileName);
  pc::DiskError error = pc::DiskError::None;
  auto file = context.machine.disk.open(fileName, error);
  if (!file) raise(errorNumberFor(error), fileName);

  // From here on an error is fatal, whatever trap was installed.
  context.errorTrapInstalled = false;

  std::array<std::uint8_t, kGlxHeaderSize> headerBytes{};
  const std::size_t headerRead = readFully(*file, headerBytes.data(), headerBytes.size(), fileName);
  GlxHeader header;
  if (const int e = readGlxHeader(std::span(headerBytes.data(), headerRead), header); e != 0) {
    raise(e, fileName);
  }
  if (file->size() != kGlxHeaderSize + std::uint64_t{header.payloadLength}) {
    raise(err::kDamagedProgram, fileName + ": payload length does not match the file");
  }
  if (header.needsCoprocessor() && !context.machine.coprocessor) {
    raise(err::kNeedsCoprocessor, fileName);
  }
  if (header.payloadLength > kMaxProgramBytes) raise(err::kProgramTooBig, fileName);

  auto image = context.machine.loader.newImage(header.payloadLength);
  if (!image) raise(err::kOutOfMemory, fileName);
  std::vector<std::uint8_t> chunk(kChunk);
  std::uint32_t crc = 0;
  std::uint64_t left = header.payloadLength;
  while (left > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunk));
    const std::size_t n = readFully(*file, chunk.data(), want, fileName);
    if (n != want) raise(err::kDamagedProgram, fileName + ": file ends inside the payload");
    crc = crc32Of(std::span(chunk.data(), n), crc);
    if (!image->append(chunk.data(), n)) raise(err::kOutOfMemory, fileName);
    left -= n;
  }
  if (crc != header.payloadCrc) raise(err::kDamagedProgram, fileName + ": CRC mismatch");
  file.reset();

  switch (context.machine.loader.start(*image, fileName, handover)) {
    case pc::ProgramLoader::Outcome::Started:
      throw ProgramReplaced{};
    case pc::ProgramLoader::Outcome::OutOfMemory:
      raise(err::kOutOfMemory, fileName);
    case pc::ProgramLoader::Outcome::NotAProgram:
      break;
  }
  raise(err::kBadProgramHeader, fileName + ": the payload is not a program for this machine");
}

}  // namespace console

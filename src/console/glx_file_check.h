#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/glx_format.h"
#include "pc/disk.h"
#include "pc/program_loader.h"

namespace console {

// How many of the payload's first bytes a check keeps, for a report of what it is.
inline constexpr std::size_t kPayloadHeadBytes = 256;

// One of the checks a next program's file must pass.
struct GlxFileCheck {
  std::string what;    // "signature", "compatibility word", ... "program"
  int number = 0;      // the run-time error it fails with; 0 when it passed
  std::string reason;  // why it failed, in words
  bool passed() const { return number == 0; }
};

// How far a check of a program file goes.
enum class CheckScope {
  UpToFirstFailure,  // as chaining: nothing after the first failure
  Every              // every check that can still be made, for a report of them all
};

// What checking a next program's file found.
struct GlxFileChecks {
  std::vector<GlxFileCheck> checks;  // those made, in order
  std::size_t headerBytes = 0;       // how many of the 16 header bytes the file holds
  GlxHeader header;                  // its fields, when all 16 are there
  bool payloadRead = false;
  std::uint64_t payloadBytes = 0;           // every byte after the header, when read
  std::uint32_t payloadCrc = 0;             // and their CRC
  std::vector<std::uint8_t> payloadHead;    // the payload's first kPayloadHeadBytes
  std::unique_ptr<pc::ProgramImage> image;  // the payload, when it was read into one

  // The first check that failed; nothing when all passed.
  const GlxFileCheck* firstFailure() const;
};

// Reads the program file `file` from its start and checks it, in this order: its header
// (signature 204, compatibility word 203), the file's length against the header's (205),
// the coprocessor it needs (206 when `coprocessor` is false), its payload's length against
// what the loader takes (258) and the room for its image (7), the payload read into the
// image (length and CRC 205; 7 or 61 when the image takes no more), and last whether the
// loader's machine can start it (7, 53, 75, 204 or 258). `name` goes into the detail of a
// disk failure, which is raised as its run-time error.
GlxFileChecks checkGlxFile(pc::DiskFile& file, const std::string& name, pc::ProgramLoader& loader,
                           bool coprocessor, CheckScope scope);

// The run-time error a start failure stands for: 7, 258, 204, 53 or 75.
int startFailureNumber(pc::StartFailure failure);

}  // namespace console

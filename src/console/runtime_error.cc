/*
 * Gives run-time errors their two forms, a text for people and an exception. raise packs a number
 * and a detail into a RuntimeError and throws it; the two stay separate fields, so a handler can
 * decide by the number and report the detail. errorDescription does not depend on the exception
 * and works from the number alone.
 */
#include "console/runtime_error.h"

namespace console {

std::string errorDescription(int number) {
  // Any number may be passed: one without a case gets the default text instead of failing.
  switch (number) {
    case err::kIllegalFunctionCall:
      return "Illegal function call";
    case err::kOverflow:
      return "Overflow";
    case err::kOutOfMemory:
      return "Out of memory";
    case err::kOutOfStringSpace:
      return "Out of string space";
    case err::kStringTooLong:
      return "String too long";
    case err::kBadFileNumber:
      return "Bad file name or number";
    case err::kFileNotFound:
      return "File not found";
    case err::kFileAlreadyOpen:
      return "File already open";
    case err::kDiskFull:
      return "Disk full";
    case err::kInputPastEnd:
      return "Input past end of file";
    case err::kBadFileName:
      return "Bad file name";
    case err::kTooManyFiles:
      return "Too many files";
    case err::kDiskNotReady:
      return "Disk not ready";
    case err::kAccessDenied:
      return "Path/File access error";
    case err::kPathNotFound:
      return "Path not found";
    case err::kIncompatibleProgram:
      return "Next program is incompatible";
    case err::kBadProgramHeader:
      return "Next program has no valid program header";
    case err::kDamagedProgram:
      return "Next program is damaged";
    case err::kNeedsCoprocessor:
      return "Next program needs a numeric coprocessor";
    case err::kProgramTooBig:
      return "Next program too big";
    default:
      return "Unprintable error";
  }
}

// what() holds only the number, as in "run-time error 53"; the detail has to be fetched with
// detail().
RuntimeError::RuntimeError(int number, std::string detail)
    : std::runtime_error("run-time error " + std::to_string(number)),
      number_(number),
      detail_(std::move(detail)) {}

// Does not return, so callers can use it as a guard with no return after it.
void raise(int number, std::string detail) {
  throw RuntimeError(number, std::move(detail));
}

}  // namespace console

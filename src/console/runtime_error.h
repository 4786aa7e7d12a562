#pragma once

#include <stdexcept>
#include <string>

namespace console {

// Run-time error numbers.
namespace err {
inline constexpr int kIllegalFunctionCall = 5;  // bad argument, display mode refused
inline constexpr int kOverflow = 6;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kOutOfStringSpace = 14;
inline constexpr int kStringTooLong = 15;
inline constexpr int kBadFileNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kAccessDenied = 75;
inline constexpr int kPathNotFound = 76;
inline constexpr int kIncompatibleProgram = 203;
inline constexpr int kBadProgramHeader = 204;
inline constexpr int kDamagedProgram = 205;
inline constexpr int kNeedsCoprocessor = 206;
inline constexpr int kProgramTooBig = 258;
}  // namespace err

// A short description of an error number, for people.
std::string errorDescription(int number);

// A run-time error: its number and, for the report, what failed.
class RuntimeError : public std::runtime_error {
 public:
  explicit RuntimeError(int number, std::string detail = {});
  int number() const { return number_; }
  const std::string& detail() const { return detail_; }

 private:
  int number_;
  std::string detail_;
};

[[noreturn]] void raise(int number, std::string detail = {});

}  // namespace console

/*
 * Builds the line for an untrapped error, prints it and closes the files; reportFatalError then
 * also gives the display back.
 */
#include "console/fatal_report.h"

#include <cstdlib>

namespace console {

namespace {

constexpr int kFirstErrorWithoutPlace = 256;

std::string numberText(long n) {
  return (n < 0 ? "-" : " ") + std::to_string(std::labs(n)) + " ";
}

}  // namespace

std::string fatalReportLine(int number, int place) {
  std::string line = "Error" + numberText(number);
  // Error 5 at place 120 reads "Error 5  at pgm-ctr: 120 ", with two spaces before "at"; error 258
  // is just "Error 258 ".
  if (number < kFirstErrorWithoutPlace) line += " at pgm-ctr:" + numberText(place);
  return line;
}

std::string writeFatalReport(Runtime& runtime, const RuntimeError& error) {
  const std::string line = fatalReportLine(error.number(), runtime.context.programCounter);
  auto& console = runtime.console;
  console.setAttribute(0x07);
  console.printText("", true);
  console.printText(line, false);
  runtime.files.closeAll();
  return line;
}

std::string reportFatalError(Runtime& runtime, const RuntimeError& error) {
  const std::string line = writeFatalReport(runtime, error);
  // A change of mode clears the screen and the printed report with it, so the returned line must
  // be kept.
  runtime.display.restoreStartupMode();
  return line;
}

}  // namespace console

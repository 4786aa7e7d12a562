/*
 * Runs the intro and turns the way it stopped into an Ending: either the next program, or the
 * run-time error with its report line.
 */
#include "intro/play.h"

#include <new>

#include "console/fatal_report.h"
#include "intro/run_intro.h"

namespace intro {

std::string Ending::errorText() const {
  if (!error) return {};
  std::string text = console::errorDescription(error->number());
  if (!error->detail().empty()) text += " (" + error->detail() + ")";
  return text;
}

Ending play(Intro& intro) {
  try {
    try {
      return Ending{intro::runIntro(intro), std::nullopt, {}};
    } catch (const std::bad_alloc&) {
      // Raised inside the inner handler, this leaves the inner try and reaches the outer handler
      // like other run-time errors.
      console::raise(console::err::kOutOfMemory);
    }
  } catch (const console::RuntimeError& e) {
    return stoppedBy(intro.runtime, e);
  }
}

Ending stoppedBy(const console::Runtime& runtime, const console::RuntimeError& error) {
  return Ending{std::nullopt, error,
                console::fatalReportLine(error.number(), runtime.context.programCounter)};
}

}  // namespace intro

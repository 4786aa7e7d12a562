#include "console/chaining.h"

#include "console/dos_files.h"
#include "console/glx_file_check.h"
#include "console/runtime_error.h"

namespace console {

std::string chainFileName(std::string_view name) {
  const auto slash = name.rfind('\\');
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  // Only the last four characters count: "GAME" becomes "GAME.GLX", "A.B" stays, and "A.LONG"
  // becomes "A.LONG.GLX". Cutting at the backslash first keeps a directory's dot out of it, so
  // "D.X\A" becomes "D.X\A.GLX".
  const std::string_view tail = base.size() > 4 ? base.substr(base.size() - 4) : base;
  std::string full(name);
  if (tail.find('.') == std::string_view::npos) full += ".GLX";
  return full;
}

NextProgram chainTo(RunContext& context, std::string_view name, const pc::HandoverBytes& handover) {
  context.enterService();
  const std::string fileName = chainFileName(name);
  checkFileName(fileName);
  pc::DiskError error = pc::DiskError::None;
  auto file = context.machine.disk.open(fileName, error);
  if (!file) raise(errorNumberFor(error), fileName);

  // From here on an error is fatal, whatever trap was installed.
  context.errorTrapInstalled = false;

  GlxFileChecks checked = checkGlxFile(*file, fileName, context.machine.loader,
                                       context.machine.coprocessor, CheckScope::UpToFirstFailure);
  if (const GlxFileCheck* failed = checked.firstFailure()) {
    raise(failed->number, failed->reason.empty() ? fileName : fileName + ": " + failed->reason);
  }
  return NextProgram{fileName, std::move(checked.image), handover};
}

void raiseStartFailure(const NextProgram& next, pc::StartFailure failure, const std::string& why) {
  raise(startFailureNumber(failure), next.fileName + ": " + why);
}

}  // namespace console

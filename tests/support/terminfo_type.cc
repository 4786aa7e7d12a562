/*
 * Supplies an unusual terminal description and compiles descriptions with tic. The constructor
 * writes the source into its temporary folder and runs tic there, naming the database as output.
 */
#include "support/terminfo_type.h"

#include "support/files.h"
#include "support/run_process.h"

namespace testing_support {

const char* const kOddTerminfoSource =
    "odd|a terminal type whose strings are none of the ANSI ones,\n"
    "\tam, cols#80, lines#25, colors#8,\n"
    "\tcup=\\E=%p1%' '%+%c%p2%' '%+%c, hpa=\\E_%p1%d., cuf=\\E>%p1%d., cuf1=\\E>,\n"
    "\tcub1=\\E<, cr=\\r, clear=\\E*, civis=\\E~0, cnorm=\\E~1,\n"
    "\tsmam=\\E&1, rmam=\\E&0, setaf=\\E!%p1%dF, setab=\\E!%p1%dB,\n"
    "\tbold=\\E\"b, smul=\\E\"u, rmul=\\E\"U, blink=\\E\"k, rev=\\E\"r, sgr0=\\E\"0,\n"
    "\tacsc=qqxxllkkmmjj, smacs=\\E(, rmacs=\\E),\n";

TerminfoType::TerminfoType(const std::string& source) : database_(folder_.path("terminfo")) {
  writeFile(folder_.path("type.src"), source);
  const ProcessRun run = runProcess({"/usr/bin/tic", "-o", database_, "type.src"}, folder_.dir());
  // error_ stays empty on success, which is what ok() tests, so a failure does not throw.
  if (run.exitStatus != 0) error_ = "tic failed: " + run.err;
}

}  // namespace testing_support

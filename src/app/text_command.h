#pragma once

#include <string>

namespace app {

// `glx text IN -o OUT`: converts the UTF-8 text IN ("-": standard input) into an intro
// text in OUT. Returns the exit status: 0 when written, 1 when IN cannot be read or
// converted or OUT cannot be written, 2 when OUT is IN (nothing is written then), with a
// message on standard error.
int runTextConversion(const std::string& input, const std::string& output);

}  // namespace app

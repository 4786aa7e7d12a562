/*
 * Gathers the numbers of the SGR sequences in terminal output, passing over CSI sequences whose
 * parameters run into anything but an `m`.
 */
#pragma once

#include <set>
#include <sstream>
#include <string>

namespace testing_support {

// Every SGR parameter in `bytes`, each once.
inline std::set<int> sgrParams(const std::string& bytes) {
  std::set<int> params;
  for (auto at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    const auto end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || bytes[end] != 'm') continue;
    std::istringstream parts(bytes.substr(at + 2, end - at - 2));
    for (std::string part; std::getline(parts, part, ';');) {
      // An empty part counts as 0, so `;1` gives 0 and 1.
      params.insert(part.empty() ? 0 : std::stoi(part));
    }
  }
  return params;
}

}  // namespace testing_support

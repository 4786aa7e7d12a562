/*
 * Builds a child's environment by copying this process's variables, except those on a list of
 * names to leave out, and then appending the caller's own entries.
 */
#include "support/environment.h"

#include <algorithm>

extern char** environ;

namespace testing_support {

namespace {

std::string nameOf(const std::string& entry) {
  return entry.substr(0, entry.find('='));
}

}  // namespace

std::vector<std::string> environmentFor(const std::vector<std::string>& extra,
                                        const std::vector<std::string>& dropped) {
  std::vector<std::string> names = dropped;
  names.emplace_back("GLX_HANDOVER");
  // A bare NAME goes on the list too and is skipped by the last loop, which is how it ends up
  // unset.
  for (const auto& e : extra) names.push_back(nameOf(e));
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    if (std::find(names.begin(), names.end(), nameOf(entry)) == names.end()) env.push_back(entry);
  }
  for (const auto& e : extra) {
    if (e.find('=') != std::string::npos) env.push_back(e);
  }
  return env;
}

}  // namespace testing_support

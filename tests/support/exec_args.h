#pragma once

#include <string>
#include <vector>

namespace testing_support {

// The null-terminated pointer list execve wants, into `strings` (which must outlive it).
inline std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace testing_support

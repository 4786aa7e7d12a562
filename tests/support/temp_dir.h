#pragma once

#include <string>
#include <vector>

namespace testing_support {

// A fresh directory under the system's temporary directory, removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& dir() const { return dir_; }
  // The path of a file in the directory.
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // The names of the entries in the directory, sorted: a left-over temporary file shows.
  std::vector<std::string> names() const;

 private:
  std::string dir_;
};

}  // namespace testing_support

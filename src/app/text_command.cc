#include "app/text_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <iostream>

#include "app/text_convert.h"
#include "host/output_file.h"
#include "host/posix_io.h"

namespace app {

namespace {

bool readAll(const std::string& name, std::string* bytes, std::string* err) {
  host::UniqueFd owned;
  int fd = STDIN_FILENO;
  if (name != "-") {
    owned.reset(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
    if (!owned.valid()) {
      *err = host::systemMessage("cannot read " + name, errno);
      return false;
    }
    fd = owned.get();
  }
  std::array<char, 64 * 1024> chunk;
  for (;;) {
    const ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = host::systemMessage("cannot read " + name, errno);
      return false;
    }
    bytes->append(chunk.data(), static_cast<std::size_t>(n));
  }
}

// The output-file rules of every file the programs write: "-" is standard output, a device
// or a FIFO is written in place, a regular file is replaced once the whole text is written.
bool writeOutput(const std::string& name, const std::string& bytes, std::string* err) {
  auto out = host::OutputFile::open(name, err);
  return out && out->write(std::string_view(bytes), err) && out->commit(err);
}

int failed(const std::string& message) {
  std::cerr << "glx: " << message << "\n";
  return 1;
}

}  // namespace

int runTextConversion(const std::string& input, const std::string& output) {
  std::string utf8;
  std::string err;
  if (!readAll(input, &utf8, &err)) return failed(err);
  const auto text = codePage437Text(utf8, &err);
  if (!text) {
    // Each refused place on a line of its own, named by the file.
    const std::string name = input == "-" ? "standard input" : input;
    std::string message;
    std::size_t start = 0;
    for (std::size_t end; (end = err.find('\n', start)) != std::string::npos; start = end + 1) {
      message += name + ", " + err.substr(start, end - start) + "\nglx: ";
    }
    return failed(message + name + ", " + err.substr(start) + "\nglx: nothing written");
  }
  if (!writeOutput(output, *text, &err)) return failed(err);
  return 0;
}

}  // namespace app

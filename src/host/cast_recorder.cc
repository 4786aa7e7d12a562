#include "host/cast_recorder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "host/json_string.h"

namespace host {

namespace {

// What the recorded bytes are written for when the environment does not say.
constexpr const char* kDefaultTerm = "xterm-256color";

std::string headerLine(int rows, int columns) {
  const char* term = std::getenv("TERM");
  return "{\"version\": 2, \"width\": " + std::to_string(columns) +
         ", \"height\": " + std::to_string(rows) +
         ", \"timestamp\": " + std::to_string(static_cast<long long>(std::time(nullptr))) +
         ", \"env\": {\"TERM\": " + jsonString(term && *term ? term : kDefaultTerm) + "}}\n";
}

}  // namespace

CastRecorder::CastRecorder(const std::string& path, pc::TickClock& clock, int rows, int columns)
    : path_(path), clock_(clock), file_(std::fopen(path.c_str(), "w")) {
  if (!file_) throw std::runtime_error(path_ + ": " + std::strerror(errno));
  const std::string header = headerLine(rows, columns);
  if (std::fputs(header.c_str(), file_.get()) == EOF) {
    throw std::runtime_error(path_ + ": " + std::strerror(errno));
  }
}

void CastRecorder::write(std::string_view bytes) {
  if (!file_ || bytes.empty()) return;
  // A clock that steps back (it should not) must not make the recording go back in time.
  lastTime_ = std::max(lastTime_, clock_.elapsedSeconds());
  const std::string data = jsonString(bytes);
  if (std::fprintf(file_.get(), "[%.6f, \"o\", %s]\n", lastTime_, data.c_str()) < 0) noteError();
}

void CastRecorder::finish() {
  if (!file_) return;
  // An empty event at the end keeps the last pause: the recording lasts as long as the run.
  if (const double now = clock_.elapsedSeconds(); now > lastTime_) {
    lastTime_ = now;
    if (std::fprintf(file_.get(), "[%.6f, \"o\", \"\"]\n", lastTime_) < 0) noteError();
  }
  if (std::fflush(file_.get()) != 0) noteError();
  if (std::fclose(file_.release()) != 0) noteError();
  if (error_ != 0) throw std::runtime_error(path_ + ": " + std::strerror(error_));
}

void CastRecorder::noteError() {
  if (error_ == 0) error_ = errno != 0 ? errno : EIO;
}

}  // namespace host

#include "host/record/cast_recorder.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <new>

#include "console/utf8.h"

namespace host {

namespace {

void appendAscii(std::string& out, unsigned char b) {
  if (b == '"' || b == '\\') {
    out += '\\';
    out += static_cast<char>(b);
  } else if (b < 0x20 || b == 0x7F) {
    char escape[7];
    std::snprintf(escape, sizeof escape, "\\u%04x", b);
    out += escape;
  } else {
    out += static_cast<char>(b);
  }
}

std::string headerLine(int rows, int columns, std::string_view term) {
  return "{\"version\": 2, \"width\": " + std::to_string(columns) +
         ", \"height\": " + std::to_string(rows) +
         ", \"timestamp\": " + std::to_string(static_cast<long long>(std::time(nullptr))) +
         ", \"env\": {\"TERM\": " + jsonString(term) + "}}\n";
}

// An event of `kind` ("o" output, "m" marker) with `data`, a JSON string.
std::string eventLine(double time, const char* kind, const std::string& data) {
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "[%.6f, \"%s\", ", time, kind);
  return stamp + data + "]\n";
}

}  // namespace

std::unique_ptr<CastRecorder> CastRecorder::start(OutputFile& out, pc::TickClock& clock, int rows,
                                                  int columns, std::string_view term,
                                                  std::string* err) {
  if (!out.write(headerLine(rows, columns, term), err)) return nullptr;
  return std::unique_ptr<CastRecorder>(new CastRecorder(out, clock));
}

void CastRecorder::put(const std::string& line) {
  if (failure_.empty()) out_.write(line, &failure_);
}

void CastRecorder::sceneBegins(const pc::VideoAdapter&, std::string_view name) {
  if (finished_) return;
  try {
    pendingScenes_.emplace_back(name);
  } catch (const std::bad_alloc&) {
    if (failure_.empty()) failure_ = notWrittenForMemory(out_);
  }
}

void CastRecorder::putMarks(double time) {
  for (const std::string& name : pendingScenes_) put(eventLine(time, "m", jsonString(name)));
  pendingScenes_.clear();
}

void CastRecorder::write(std::string_view bytes) {
  if (finished_ || bytes.empty()) return;
  // A clock that steps back (it should not) must not make the recording go back in time.
  lastTime_ = std::max(lastTime_, clock_.elapsedSeconds());
  try {
    putMarks(lastTime_);
    put(eventLine(lastTime_, "o", jsonString(bytes)));
  } catch (const std::bad_alloc&) {
    // A recording with a gap would be wrong: it is not written at all.
    if (failure_.empty()) failure_ = notWrittenForMemory(out_);
  }
}

bool CastRecorder::finish(std::string* err) {
  if (finished_) return failure_.empty();
  finished_ = true;
  // An empty event at the end keeps the last pause: the recording lasts as long as the run.
  // A scene begun with no output since starts at the end.
  try {
    if (const double now = clock_.elapsedSeconds(); now > lastTime_) {
      lastTime_ = now;
      putMarks(lastTime_);
      put(eventLine(lastTime_, "o", "\"\""));
    } else {
      putMarks(lastTime_);
    }
  } catch (const std::bad_alloc&) {
    if (failure_.empty()) failure_ = notWrittenForMemory(out_);
  }
  if (failure_.empty()) out_.commit(&failure_);
  if (failure_.empty()) return true;
  if (err) *err = failure_;
  return false;
}

std::string jsonString(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      appendAscii(out, b);
      ++i;
    } else if (std::size_t length = 0; console::decodeUtf8(bytes, i, length)) {
      out.append(bytes.substr(i, length));
      i += length;
    } else {
      out += "\\ufffd";
      ++i;
    }
  }
  out += '"';
  return out;
}

}  // namespace host

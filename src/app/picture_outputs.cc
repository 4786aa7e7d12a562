#include "app/picture_outputs.h"

#include <array>
#include <utility>

#include "app/diskette_files.h"

namespace app {

namespace {

// Opens one output named by `option`; false only when it was asked for and cannot be.
bool openOne(const std::optional<std::string>& name, const char* option,
             const host::OutputRules& rules, std::unique_ptr<host::OutputFile>& file,
             std::string* err) {
  if (!name) return true;
  std::string why;
  file = host::OutputFile::open(*name, rules, &why);
  if (file) {
    const auto refusal = disketteFileRefusal(*file);
    if (!refusal) return true;
    file.reset();
    why = *refusal;
  }
  if (err) *err = std::string(option) + ": " + why;
  return false;
}

// Whether two outputs would write into the same bytes, so that one would be lost: the same
// file, or the same new name in the same folder. A device or a socket takes each writer's
// bytes as they come.
bool sameFile(const host::OutputFile& a, const host::OutputFile& b) {
  if (a.isStream() || b.isStream()) return false;
  if (a.existingFile() || b.existingFile()) return a.existingFile() == b.existingFile();
  return a.folder() && a.folder() == b.folder() && a.fileName() == b.fileName();
}

// Adds `line` to a message of one line a failure.
void addLine(std::string* text, const std::string& line) {
  if (!text) return;
  if (!text->empty()) *text += "\n";
  *text += line;
}

}  // namespace

std::unique_ptr<PictureOutputs> PictureOutputs::open(const PictureFiles& files,
                                                     pc::TickClock& clock, std::string* err) {
  std::unique_ptr<PictureOutputs> outputs(new PictureOutputs);
  host::OutputRules picture{.binary = true, .standardOutputClosed = files.standardOutputClosed};
  host::OutputRules recording{.binary = false, .standardOutputClosed = files.standardOutputClosed};
  if (!openOne(files.screenshot, "--screenshot", picture, outputs->screenshotFile_, err) ||
      !openOne(files.gif, "--gif", picture, outputs->gifFile_, err) ||
      !openOne(files.recording, "--record", recording, outputs->castFile_, err)) {
    return nullptr;
  }
  const std::array<std::pair<const char*, const host::OutputFile*>, 3> opened{{
      {"--screenshot", outputs->screenshotFile_.get()},
      {"--gif", outputs->gifFile_.get()},
      {"--record", outputs->castFile_.get()},
  }};
  int toStandardOutput = 0;
  for (const auto& [option, file] : opened) {
    if (file && file->isStandardOutput()) ++toStandardOutput;
  }
  if (toStandardOutput > 1) {
    if (err) *err = "only one of --screenshot, --gif and --record can be standard output";
    return nullptr;
  }
  for (std::size_t i = 0; i < opened.size(); ++i) {
    for (std::size_t j = i + 1; j < opened.size(); ++j) {
      const auto* a = opened[i].second;
      const auto* b = opened[j].second;
      if (!a || !b || !sameFile(*a, *b)) continue;
      if (err) {
        const std::string names =
            a->name() == b->name() ? "both name " + a->name()
                                   : "name the same file (" + a->name() + " and " + b->name() + ")";
        *err = std::string(opened[i].first) + " and " + opened[j].first + " " + names +
               ": one would be lost";
      }
      return nullptr;
    }
  }
  if (outputs->screenshotFile_)
    outputs->screenshot_.emplace(*outputs->screenshotFile_, files.style);
  if (outputs->gifFile_) outputs->gif_.emplace(*outputs->gifFile_, files.style);
  if (outputs->castFile_) {
    std::string why;
    outputs->cast_ =
        host::CastRecorder::start(*outputs->castFile_, clock, pc::kRows, pc::kColumns, &why);
    if (!outputs->cast_) {
      if (err) *err = "--record: " + why;
      return nullptr;
    }
  }
  outputs->usesStandardOutput_ = toStandardOutput > 0;
  return outputs;
}

void PictureOutputs::attach(console::Runtime& runtime, host::ColourDepth depth) {
  pc::VideoAdapter& video = runtime.context.machine.video;
  if (screenshot_) runtime.addObserver(&*screenshot_);
  if (gif_) runtime.addObserver(&*gif_);
  if (cast_) {
    castView_.emplace(*cast_, host::TerminalLook{.styles = {.depth = depth}}, pc::kRows,
                      pc::kColumns);
    video.addObserver(&*castView_);
    runtime.addObserver(&*castView_);
    castView_->paintAll(video);
  }
}

bool PictureOutputs::finish(const pc::VideoAdapter& video, std::string* err) {
  if (finished_) return true;
  finished_ = true;
  bool ok = true;
  std::string why;
  auto check = [&](const char* option, bool written) {
    if (written) return;
    ok = false;
    addLine(err, std::string(option) + ": " + why);
  };
  if (screenshot_) check("--screenshot", screenshot_->finish(video, &why));
  if (gif_) check("--gif", gif_->finish(video, &why));
  if (cast_) check("--record", cast_->finish(&why));
  return ok;
}

}  // namespace app

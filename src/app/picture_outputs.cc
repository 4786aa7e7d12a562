#include "app/picture_outputs.h"

namespace app {

namespace {

// Opens one output named by `option`; false only when it was asked for and cannot be.
bool openOne(const std::optional<std::string>& name, const char* option,
             std::unique_ptr<host::OutputFile>& file, std::string* err) {
  if (!name) return true;
  std::string why;
  file = host::OutputFile::open(*name, &why);
  if (file) return true;
  if (err) *err = std::string(option) + ": " + why;
  return false;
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
  if (!openOne(files.screenshot, "--screenshot", outputs->screenshotFile_, err) ||
      !openOne(files.gif, "--gif", outputs->gifFile_, err) ||
      !openOne(files.recording, "--record", outputs->castFile_, err)) {
    return nullptr;
  }
  int toStandardOutput = 0;
  for (const auto* file : {&outputs->screenshotFile_, &outputs->gifFile_, &outputs->castFile_}) {
    if (*file && (*file)->isStandardOutput()) ++toStandardOutput;
  }
  if (toStandardOutput > 1) {
    if (err) *err = "only one of --screenshot, --gif and --record can be standard output";
    return nullptr;
  }
  if (outputs->screenshotFile_) {
    outputs->screenshot_.emplace(*outputs->screenshotFile_, files.style, files.encodeInPauses);
  }
  if (outputs->gifFile_) {
    outputs->gif_.emplace(*outputs->gifFile_, files.style, files.encodeInPauses);
  }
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
    castView_.emplace(*cast_, depth, pc::kRows, pc::kColumns);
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

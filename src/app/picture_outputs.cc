#include "app/picture_outputs.h"

#include <array>
#include <utility>

#include "app/diskette_files.h"
#include "console/shown_text.h"
#include "host/terminal/terminal_session.h"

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

// A terminfo type whose strings are the ones a view writes at `depth`: xterm's, with as
// many colours as the depth uses (24-bit colours are written as xterm-256color terminals
// with COLORTERM=truecolor take them).
std::string_view recordedTerminalType(host::ColourDepth depth) {
  switch (depth) {
    case host::ColourDepth::TrueColour:
    case host::ColourDepth::Colours256:
      return "xterm-256color";
    case host::ColourDepth::Colours16:
      return "xterm-16color";
    case host::ColourDepth::Colours8:
    case host::ColourDepth::Monochrome:
      break;
  }
  return "xterm";
}

}  // namespace

// The recording ends, at a hand-over or not, with what leaves a player's terminal usable
// (colours reset, autowrap on, the cursor shown) on the screen's last row: a line feed
// there would scroll the title off a player of the recording's own 80 x 25.
void PictureOutputs::endRecording() {
  cast_->write(host::TerminalSession::ownScreenEndBytes());
}

std::unique_ptr<PictureOutputs> PictureOutputs::open(const PictureFiles& files,
                                                     pc::TickClock& clock, std::string* err) {
  std::unique_ptr<PictureOutputs> outputs(new PictureOutputs);
  host::OutputRules picture{.binary = true, .standardOutputClosed = files.standardOutputClosed};
  host::OutputRules recording{.binary = false, .standardOutputClosed = files.standardOutputClosed};
  if (!openOne(files.screenshot, "--screenshot", picture, outputs->screenshotFile_, err) ||
      !openOne(files.gif, "--gif", picture, outputs->gifFile_, err) ||
      !openOne(files.webp, "--webp", picture, outputs->webpFile_, err) ||
      !openOne(files.recording, "--record", recording, outputs->castFile_, err)) {
    return nullptr;
  }
  const std::array<std::pair<const char*, const host::OutputFile*>, 4> opened{{
      {"--screenshot", outputs->screenshotFile_.get()},
      {"--gif", outputs->gifFile_.get()},
      {"--webp", outputs->webpFile_.get()},
      {"--record", outputs->castFile_.get()},
  }};
  int toStandardOutput = 0;
  for (const auto& [option, file] : opened) {
    if (file && file->isStandardOutput()) ++toStandardOutput;
  }
  if (toStandardOutput > 1) {
    if (err) *err = "only one of --screenshot, --gif, --webp and --record can be standard output";
    return nullptr;
  }
  for (std::size_t i = 0; i < opened.size(); ++i) {
    for (std::size_t j = i + 1; j < opened.size(); ++j) {
      const auto* a = opened[i].second;
      const auto* b = opened[j].second;
      if (!a || !b || !sameFile(*a, *b)) continue;
      if (err) {
        const std::string shownA = console::shownText(a->name());
        const std::string shownB = console::shownText(b->name());
        const std::string names = a->name() == b->name()
                                      ? "both name " + shownA
                                      : "name the same file (" + shownA + " and " + shownB + ")";
        *err = std::string(opened[i].first) + " and " + opened[j].first + " " + names +
               ": one would be lost";
      }
      return nullptr;
    }
  }
  outputs->phosphor_ = files.style.monitor;
  if (outputs->screenshotFile_) {
    // Each animation encoded in the same pauses keeps a processor of its own.
    const std::size_t forTheAnimations = (outputs->gifFile_ ? 1 : 0) + (outputs->webpFile_ ? 1 : 0);
    outputs->screenshot_.emplace(*outputs->screenshotFile_, files.style, files.encodeInPauses,
                                 forTheAnimations);
  }
  if (outputs->gifFile_) {
    outputs->gif_.emplace(*outputs->gifFile_, files.style, files.encodeInPauses);
  }
  if (outputs->webpFile_) {
    // A screenshot encoded in the same pauses counts on one processor for it.
    const std::size_t processors = outputs->screenshotFile_ ? 1 : 0;
    outputs->webp_.emplace(*outputs->webpFile_, files.style, files.encodeInPauses, processors);
  }
  outputs->clock_ = &clock;
  outputs->usesStandardOutput_ = toStandardOutput > 0;
  return outputs;
}

bool PictureOutputs::attach(console::Runtime& runtime, host::ColourDepth depth, std::string* err) {
  pc::VideoAdapter& video = runtime.context.machine.video;
  if (castFile_) {
    std::string why;
    cast_ = host::CastRecorder::start(*castFile_, *clock_, pc::kRows, pc::kColumns,
                                      recordedTerminalType(depth), &why);
    if (!cast_) {
      if (err) *err = "--record: " + why;
      return false;
    }
  }
  if (screenshot_) runtime.attach(&*screenshot_);
  if (gif_) runtime.attach(&*gif_);
  if (webp_) runtime.attach(&*webp_);
  if (cast_) {
    runtime.attach(cast_.get());  // for the scenes' markers
    castView_.emplace(*cast_, host::TerminalLook{.styles = {.depth = depth, .phosphor = phosphor_}},
                      pc::kRows, pc::kColumns);
    runtime.attach(&*castView_);
    castView_->paintAll(video);
  }
  return true;
}

// Either ending leaves a recording the same way: the terminal it plays on goes on to the
// player's own lines.
bool PictureOutputs::finish(const pc::VideoAdapter& video, RunEnding, std::string* err) {
  if (finished_) return true;
  finished_ = true;
  if (cast_) endRecording();
  bool ok = true;
  std::string why;
  // A failure is told under its option, except running out of memory, whose report names
  // the file that was not written.
  auto check = [&](const char* option, bool written) {
    if (written) return;
    ok = false;
    addLine(err, host::isOutOfMemoryReport(why) ? why : std::string(option) + ": " + why);
  };
  if (screenshot_) check("--screenshot", screenshot_->finish(video, &why));
  if (gif_) check("--gif", gif_->finish(video, &why));
  if (webp_) check("--webp", webp_->finish(video, &why));
  if (cast_) check("--record", cast_->finish(&why));
  return ok;
}

}  // namespace app

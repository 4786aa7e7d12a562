#include "app/picture_outputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <exception>

namespace app {

namespace {

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string checkWritable(const std::string& path, const char* what) {
  if (path.empty()) return {};
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return std::string(what) + " " + path + " is a folder";
  }
  const std::string folder = folderOf(path);
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return std::string(what) + " " + path + ": no folder " + folder;
  }
  if (::access(folder.c_str(), W_OK) != 0) {
    return std::string(what) + " " + path + ": folder " + folder + " is not writable";
  }
  return {};
}

template <typename Finish>
void collect(std::vector<std::string>& problems, Finish&& finish) {
  try {
    finish();
  } catch (const std::exception& e) {
    problems.emplace_back(e.what());
  }
}

}  // namespace

std::string checkPictureFiles(const PictureFiles& files) {
  for (auto [path, what] : {std::pair{&files.screenshot, "screenshot"},
                            {&files.gif, "GIF"},
                            {&files.recording, "recording"}}) {
    if (auto problem = checkWritable(*path, what); !problem.empty()) return problem;
  }
  return {};
}

PictureOutputs::PictureOutputs(const PictureFiles& files, pc::TickClock& clock,
                               host::ColourDepth depth) {
  if (!files.screenshot.empty()) screenshot_.emplace(files.screenshot, files.style);
  if (!files.gif.empty()) gif_.emplace(files.gif, files.style);
  if (!files.recording.empty()) {
    cast_.emplace(files.recording, clock, pc::kRows, pc::kColumns);
    castView_.emplace(*cast_, depth, pc::kRows, pc::kColumns);
  }
}

void PictureOutputs::attach(console::Runtime& runtime) {
  pc::VideoAdapter& video = runtime.context.machine.video;
  if (screenshot_) runtime.addObserver(&*screenshot_);
  if (gif_) runtime.addObserver(&*gif_);
  if (castView_) {
    video.addObserver(&*castView_);
    runtime.addObserver(&*castView_);
    castView_->paintAll(video);
  }
}

std::vector<std::string> PictureOutputs::finish(const pc::VideoAdapter& video) {
  std::vector<std::string> problems;
  if (finished_) return problems;
  finished_ = true;
  if (screenshot_) collect(problems, [&] { screenshot_->finish(video); });
  if (gif_) collect(problems, [&] { gif_->finish(video); });
  if (cast_) collect(problems, [&] { cast_->finish(); });
  return problems;
}

}  // namespace app

#include "web/page_loader.h"

namespace web {

namespace {

// The next program's code, read and checked like any other, then dropped.
class DroppedImage : public pc::ProgramImage {
 public:
  pc::AppendResult append(const std::uint8_t*, std::size_t) override {
    return pc::AppendResult::Kept;
  }
  pc::StartFailure start(std::string_view, const pc::HandoverBytes&, std::string& why) override {
    why = "a web page starts no program";
    return pc::StartFailure::NotAProgram;
  }
};

}  // namespace

std::unique_ptr<pc::ProgramImage> PageLoader::newImage(std::uint64_t) {
  return std::make_unique<DroppedImage>();
}

pc::ProgramLoader::FileState PageLoader::programFileState(const std::string&) const {
  return FileState::Runnable;
}

}  // namespace web

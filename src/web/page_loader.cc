#include "web/page_loader.h"

#include <limits>

namespace web {

namespace {

// The next program's code, read and checked like any other, then dropped.
class DroppedImage : public pc::ProgramImage {
 public:
  pc::AppendResult append(const std::uint8_t*, std::size_t) override {
    return pc::AppendResult::Kept;
  }
  // The page itself acts as the next program, whatever the payload is.
  pc::StartVerdict check() const override { return {}; }
  pc::StartFailure start(std::string_view, const pc::HandoverBytes&, std::string& why) override {
    why = "a web page starts no program";
    return pc::StartFailure::NotAProgram;
  }
};

}  // namespace

// Nothing is kept, so any length a program file can state is taken.
std::uint64_t PageLoader::largestProgram() const {
  return std::numeric_limits<std::uint32_t>::max();
}

std::unique_ptr<pc::ProgramImage> PageLoader::newImage(std::uint64_t) {
  return std::make_unique<DroppedImage>();
}

}  // namespace web

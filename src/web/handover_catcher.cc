#include "web/handover_catcher.h"

namespace web {

namespace {

// The next program's code is read and checked like any other, then dropped.
class DiscardedImage : public pc::ProgramImage {
 public:
  bool append(const std::uint8_t*, std::size_t) override { return true; }
};

}  // namespace

std::unique_ptr<pc::ProgramImage> HandoverCatcher::newImage(std::uint64_t) {
  return std::make_unique<DiscardedImage>();
}

pc::ProgramLoader::Outcome HandoverCatcher::start(pc::ProgramImage&, std::string_view,
                                                  const pc::HandoverBytes& bytes) {
  handover = bytes;
  return Outcome::Started;
}

}  // namespace web

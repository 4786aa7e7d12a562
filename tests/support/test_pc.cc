#include "support/test_pc.h"

namespace testing_support {

namespace {

class StringImage : public pc::ProgramImage {
 public:
  bool append(const std::uint8_t* data, std::size_t size) override {
    bytes.append(reinterpret_cast<const char*>(data), size);
    return true;
  }
  std::string bytes;
};

}  // namespace

std::unique_ptr<pc::ProgramImage> RecordingLoader::newImage(std::uint64_t) {
  return std::make_unique<StringImage>();
}

RecordingLoader::Outcome RecordingLoader::start(pc::ProgramImage& image,
                                                std::string_view programName,
                                                const pc::HandoverBytes& handover) {
  if (outcome == Outcome::Started) {
    started = Started{std::string(programName), static_cast<StringImage&>(image).bytes, handover};
  }
  return outcome;
}

}  // namespace testing_support

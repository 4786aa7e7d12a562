/*
 * Keeps program images in memory for tests, with refusals and failures chosen by the test through
 * the loader's fields.
 */
#include "support/test_pc.h"

#include <new>

namespace testing_support {

pc::AppendResult StringImage::append(const std::uint8_t* data, std::size_t size) {
  // Comparing with the room left avoids overflow in a sum; a refused block leaves bytes unchanged.
  if (size > room_ - bytes.size()) return pc::AppendResult::OutOfMemory;
  bytes.append(reinterpret_cast<const char*>(data), size);
  return pc::AppendResult::Kept;
}

pc::StartFailure StringImage::start(std::string_view, const pc::HandoverBytes&, std::string& why) {
  why = "a test stand-in starts nothing";
  return failure_;
}

std::unique_ptr<pc::ProgramImage> RecordingLoader::newImage(std::uint64_t size) {
  if (outOfMemory) return nullptr;
  if (allocationFails) throw std::bad_alloc();
  auto image = std::make_unique<StringImage>(size, verdict, startFailure);
  // The caller owns the image; last_ only observes it.
  last_ = image.get();
  return image;
}

}  // namespace testing_support

// The recorders' calls during the run with every allocation failing, as under an
// address-space limit that the run has reached: the failure stays the picture's, never the
// run's (nothing escapes to the program being watched).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>

#include "host/record/gif_recorder.h"
#include "host/record/screenshot_writer.h"
#include "host/record/webp_recorder.h"
#include "support/read_png.h"
#include "support/temp_output.h"

namespace {

// Set only around one call, on the thread that makes it: the encoder's threads and the
// test's own checks allocate as usual.
thread_local bool allocationsFail = false;

// Whether `call` let a std::bad_alloc through while allocations failed.
bool throwsWhileAllocationsFail(const std::function<void()>& call) {
  allocationsFail = true;
  bool threw = false;
  try {
    call();
  } catch (const std::bad_alloc&) {
    threw = true;
  }
  allocationsFail = false;
  return threw;
}

// A screen in a long pause, one a picture is encoded in.
constexpr int kLongPauseTicks = 40;

TEST(RecorderMemory, AGifWhosePauseFoundNoMemoryIsReportedAndLeavesNothing) {
  testing_support::TempOutput out("run.gif");
  pc::VideoAdapter video(pc::DisplayClass::Vga);
  host::GifRecorder recorder(out.file(), {}, true);
  recorder.pauseBegins(video, kLongPauseTicks);
  video.setCell(1, 1, {'A', 0x1E});
  EXPECT_FALSE(throwsWhileAllocationsFail([&] { recorder.pauseBegins(video, kLongPauseTicks); }));

  std::string err;
  EXPECT_FALSE(recorder.finish(video, &err));
  EXPECT_EQ(err, out.file().name() + ": not written: out of memory");
  EXPECT_FALSE(std::filesystem::exists(out.path()));
}

TEST(RecorderMemory, AWebpWhosePauseFoundNoMemoryIsReportedAndLeavesNothing) {
  testing_support::TempOutput out("run.webp");
  pc::VideoAdapter video(pc::DisplayClass::Vga);
  host::WebpRecorder recorder(out.file(), {}, true);
  recorder.pauseBegins(video, kLongPauseTicks);
  video.setCell(1, 1, {'A', 0x1E});
  EXPECT_FALSE(throwsWhileAllocationsFail([&] { recorder.pauseBegins(video, kLongPauseTicks); }));

  std::string err;
  EXPECT_FALSE(recorder.finish(video, &err));
  EXPECT_EQ(err, out.file().name() + ": not written: out of memory");
  EXPECT_FALSE(std::filesystem::exists(out.path()));
}

TEST(RecorderMemory, AScreenshotWhosePauseFoundNoMemoryIsEncodedAtTheEnd) {
  testing_support::TempOutput out("shot.png");
  pc::VideoAdapter video(pc::DisplayClass::Vga);
  host::ScreenshotWriter shot(out.file(), {}, true);
  video.setCell(1, 1, {'A', 0x1E});
  shot.callEnded(video);
  EXPECT_FALSE(throwsWhileAllocationsFail([&] { shot.pauseBegins(video, kLongPauseTicks); }));

  std::string err;
  ASSERT_TRUE(shot.finish(video, &err)) << err;
  EXPECT_FALSE(shot.usedPauseEncoding());
  EXPECT_EQ(testing_support::readPng(out.path()).image.width, 720);
}

}  // namespace

// Every allocation of the test program goes through here; those of the malloc family
// (zlib's, giflib's, the exception's own) are not affected.
void* operator new(std::size_t bytes) {
  if (allocationsFail) throw std::bad_alloc();
  if (void* memory = std::malloc(bytes == 0 ? 1 : bytes)) return memory;
  throw std::bad_alloc();
}

// These free what the operator new above took with malloc; the compiler, which cannot see
// that the new a delete pairs with is this one, would warn of a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept {
  std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}

// The other forms take the same heap, so that no block is given back to another allocator
// than the one it came from (the sanitizers check that).
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  if (allocationsFail) return nullptr;
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void* operator new[](std::size_t bytes) {
  return ::operator new(bytes);
}

void* operator new[](std::size_t bytes, const std::nothrow_t& tag) noexcept {
  return ::operator new(bytes, tag);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}

void operator delete[](void* memory) noexcept {
  std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
#pragma GCC diagnostic pop

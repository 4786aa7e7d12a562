#pragma once

#include <cstdint>
#include <utility>

extern "C" {
#include <zopfli/lz77.h>
}

namespace picture {

// zopfli's list of literals and matches over some data, owned.
class Lz77Store {
 public:
  explicit Lz77Store(const std::uint8_t* data) { ZopfliInitLZ77Store(data, &store_); }
  ~Lz77Store() { ZopfliCleanLZ77Store(&store_); }
  Lz77Store(Lz77Store&& other) noexcept : store_(other.store_) {
    ZopfliInitLZ77Store(store_.data, &other.store_);
  }
  Lz77Store(const Lz77Store&) = delete;
  Lz77Store& operator=(const Lz77Store&) = delete;

  ZopfliLZ77Store* get() { return &store_; }
  const ZopfliLZ77Store* get() const { return &store_; }
  std::size_t size() const { return store_.size; }
  // Empties the list, keeping the data it is over.
  void clear() {
    const unsigned char* data = store_.data;
    ZopfliCleanLZ77Store(&store_);
    ZopfliInitLZ77Store(data, &store_);
  }
  void append(const Lz77Store& other) { ZopfliAppendLZ77Store(&other.store_, &store_); }
  void swap(Lz77Store& other) noexcept { std::swap(store_, other.store_); }

 private:
  ZopfliLZ77Store store_;
};

}  // namespace picture

/*
 * Loads the sample intro text once, on first use; if the file cannot be opened it throws, and the
 * next call tries again.
 */
#include "bench_support.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace bench {

const std::string& sampleIntroText() {
  static const std::string text = [] {
    std::ifstream in(INTRO_SAMPLE_TEXT, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the sample intro text " INTRO_SAMPLE_TEXT);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }();
  return text;
}

}  // namespace bench

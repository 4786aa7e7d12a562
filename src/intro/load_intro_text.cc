#include "intro/load_intro_text.h"

#include <cstdint>

#include "intro/text_layout.h"

namespace intro {

void loadIntroText(Intro& intro) {
  auto& files = intro.runtime.files;
  constexpr int kFile = 1;
  files.openInput(kFile, "K7.ASC");
  std::int16_t k = 0;
  // The table holds kStoredLines lines; reading stops after the last of them.
  while (k < kStoredLines && !files.atEnd(kFile)) {
    ++k;
    intro.text.set(k, files.readLine(kFile));
  }
  files.closeAll();
}

}  // namespace intro

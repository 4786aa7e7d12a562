#include "intro/load_intro_text.h"

#include <cstdint>

namespace intro {

void loadIntroText(Intro& intro) {
  auto& files = intro.runtime.files;
  constexpr int kFile = 1;
  constexpr std::int16_t kLastStored = 17;
  files.openInput(kFile, "K7.ASC");
  std::int16_t k = 0;
  // The table holds 17 lines; reading stops after the 17th.
  while (k < kLastStored && !files.atEnd(kFile)) {
    ++k;
    intro.text.set(k, files.readLine(kFile));
  }
  files.closeAll();
}

}  // namespace intro

/*
 * Stores intro texts and keeps the text space's account of their sizes current.
 */
#include "intro/intro_state.h"

namespace intro {

void IntroTextTable::set(int k, console::Text text) {
  auto& slot = entries_.at(static_cast<std::size_t>(k));
  // The space is adjusted first, so an error there leaves the old entry in place.
  space_.resize(slot.size(), text.size());
  slot = std::move(text);
  if (k > stored_) stored_ = k;
}

}  // namespace intro

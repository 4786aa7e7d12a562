/*
 * Finds a printed byte's control action by scanning kControlCodes, the one table behind both
 * answers.
 */
#include "console/control_codes.h"

namespace console {

std::optional<ControlCode> controlCode(std::uint8_t code) {
  for (const ControlCode& c : kControlCodes) {
    if (c.code == code) return c;
  }
  return std::nullopt;
}

bool actsAsControl(std::uint8_t code) {
  return controlCode(code).has_value();
}

}  // namespace console

/*
 * Hands the chaining call on to the free function, adding the run's shared context.
 */
#include "console/runtime.h"

namespace console {

NextProgram Runtime::chainTo(std::string_view name, const pc::HandoverBytes& handover) {
  // Qualified, because a plain chainTo would find this member instead.
  return console::chainTo(context, name, handover);
}

}  // namespace console

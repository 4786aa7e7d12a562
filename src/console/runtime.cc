#include "console/runtime.h"

#include "console/chaining.h"

namespace console {

void Runtime::chainTo(std::string_view name, const pc::HandoverBytes& handover) {
  console::chainTo(context, name, handover);
}

}  // namespace console

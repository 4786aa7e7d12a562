/*
 * Finds the folder entry for a DOS name, comparing without regard to A-Z case.
 */
#include "pc/dos_name.h"

#include <algorithm>

#include "pc/letter_case.h"

namespace pc {

bool sameDosName(std::string_view a, std::string_view b) {
  return sameButCase(a, b);
}

std::optional<std::string> findDosName(std::string_view name, bool exact,
                                       const FolderListing& listing) {
  // Returning here leaves `listing` uncalled and lets an exact entry win over an earlier one in
  // other case.
  if (exact) return std::string(name);
  const std::vector<std::string> entries = listing();
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const std::string& entry) {
    return sameDosName(entry, name);
  });
  if (found == entries.end()) return std::nullopt;
  return *found;
}

}  // namespace pc

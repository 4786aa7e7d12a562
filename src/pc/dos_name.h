#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// Whether two names name the same file to DOS, which ignores the letter case of A-Z.
bool sameDosName(std::string_view a, std::string_view b);

// The folder's entries, in the folder's own order.
using FolderListing = std::function<std::vector<std::string>()>;

// The folder entry that the DOS name `name` opens, as every disk looks names up: `name`
// itself when `exact` says the folder holds it, otherwise the first entry of `listing`
// (asked for only then) that is the same DOS name; nothing when neither is there.
std::optional<std::string> findDosName(std::string_view name, bool exact,
                                       const FolderListing& listing);

}  // namespace pc

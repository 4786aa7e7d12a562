#pragma once

#include <string>
#include <string_view>

namespace host {

// The bytes as a quoted JSON string. Valid UTF-8 passes through unchanged; quotes and
// backslashes are escaped, control bytes (below 0x20, and 0x7F) become \u00XX, and each
// byte that is not part of valid UTF-8 becomes U+FFFD, so the result is always valid JSON.
std::string jsonString(std::string_view bytes);

}  // namespace host

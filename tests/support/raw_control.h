#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// Where and what the first byte of a message is that a terminal would act on or that
// would reorder the text: a C0 control but the line feed, DEL, a C1 control (in UTF-8 or
// as a raw byte), a bidirectional mark, embedding, override or isolate, or a byte that is
// not UTF-8. Nothing when the message has none.
std::string findRawControl(std::string_view message);

}  // namespace testing_support

// Writing to a descriptor as the host does everywhere: everything, retried
// after signals and partial writes.
#pragma once

#include <string_view>

namespace kesimo {

// Writes all of bytes to fd. A descriptor left non-blocking by whoever
// started the program is waited on (up to 50 times a tenth of a second);
// output it does not take (closed, hung up, full) is given up. False when
// not all was written.
bool writeAll(int fd, std::string_view bytes);

}  // namespace kesimo

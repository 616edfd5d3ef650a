// Why a file, a folder or the printer refused, in words a child or a parent
// can act on: the Japanese reason for a C library error number. Shown after
// the programs' own messages (they say what failed; this says why).
#pragma once

#include <string>
#include <string_view>

namespace kesimo {

// The reason for errno value `error` (UTF-8), empty when there is none to
// give. `writing`: the refusal came while creating or writing (a missing
// permission is then one to write).
std::string_view japaneseReason(int error, bool writing);

// For a printer failure line (UTF-8): the Japanese reason followed by the C
// library's own text in parentheses, or only the latter when there is no
// Japanese one.
std::string reasonWithSystemText(int error, bool writing);

}  // namespace kesimo

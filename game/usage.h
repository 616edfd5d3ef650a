// What `kesimo --help` and `kesimo --version` print.
#pragma once

#include "console/usage.h"

namespace kesimo {

const ProgramInfo& gameProgramInfo();

}  // namespace kesimo

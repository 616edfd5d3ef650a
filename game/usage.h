// What `kesimo --help` and `kesimo --version` print.
#pragma once

#include "dos/usage.h"

namespace kesimo {

const ProgramInfo& gameProgramInfo();

}  // namespace kesimo

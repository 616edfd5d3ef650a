// What `vexc --help` and `vexc --version` print.
#pragma once

#include "dos/usage.h"

namespace kesimo {

const ProgramInfo& chooserProgramInfo();

}  // namespace kesimo

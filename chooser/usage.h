// What `vexc --help` and `vexc --version` print.
#pragma once

#include "console/usage.h"

namespace kesimo {

const ProgramInfo& chooserProgramInfo();

}  // namespace kesimo

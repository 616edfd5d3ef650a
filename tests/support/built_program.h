#pragma once
// Where the tests find the programs the build made.
#include <string>

namespace kesimo::testing {

inline std::string builtProgram(const std::string& name) { return std::string(KESIMO_BUILD_DIR) + "/" + name; }

}  // namespace kesimo::testing

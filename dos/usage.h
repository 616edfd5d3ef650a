// The words every program of this system answers before it touches the
// terminal: "--help" (or "-h") prints a short usage in Japanese and English,
// "--version" the program's name and version. Both go to standard output as
// UTF-8 text, and the program ends with exit code 0 (1 when the text could
// not be written, as with a full disk). Every other word is left to the
// program, which ignores what it does not know.
#pragma once

#include <ostream>
#include <string_view>

namespace kesimo {

struct ProgramInfo {
  std::string_view name;     // "kesimo"
  std::string_view version;  // "1.20"
  std::string_view usage;    // the help text, UTF-8, ending in a newline
};

// Looks through the arguments for one of the words; the first one found is
// answered on out. Returns true when one was (exitCode then holds the code
// to end with).
bool answerInfoRequest(int argc, char** argv, const ProgramInfo& info, std::ostream& out, int& exitCode);
// The same on standard output.
bool answerInfoRequest(int argc, char** argv, const ProgramInfo& info, int& exitCode);

}  // namespace kesimo

// The words every program of this system answers before it touches the
// terminal: "--help" (or "-h") prints a short usage in Japanese and English,
// "--version" the program's name and version. Both go to standard output,
// and the program ends with exit code 0 (1 when the text could not be
// written, as with a full disk). A word beginning with "--" that the program
// does not know (a typo such as "--hlep") is refused before anything starts:
// one line naming it and the usage go to standard error, and the program
// ends with exit code 2. Every other word ("/M", a word that is no option)
// is left to the program's own reading (dos/options.h).
//
// The texts are UTF-8; the streams they are written to turn them into the
// locale's character set (host/terminal/locale_text.h).
#pragma once

#include <ostream>
#include <span>
#include <string_view>

namespace kesimo {

struct ProgramInfo {
  std::string_view name;     // "kesimo"
  std::string_view version;  // "1.20"
  std::string_view usage;    // the help text, UTF-8, ending in a newline
  // The program's own "--" words besides --help and --version, read by the
  // program itself (vexc: "--check", "--convert").
  std::span<const std::string_view> ownWords = {};
};

// The exit code of a command line the program does not take.
constexpr int kUsageExitCode = 2;

// Looks through the arguments for one of the words; the first one found is
// answered (on out, or on err for a word the program does not know).
// Returns true when one was (exitCode then holds the code to end with).
bool answerInfoRequest(int argc, char** argv, const ProgramInfo& info, std::ostream& out, std::ostream& err,
                       int& exitCode);

}  // namespace kesimo

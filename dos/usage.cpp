/*
 * Walks the arguments from the left until one settles the run; words it leaves to the program are
 * passed over, so "/M --version --hlep" prints the version and never reaches "--hlep".
 */
#include "dos/usage.h"

#include <algorithm>

namespace kesimo {
namespace {

// Compares whole words: with "--check" listed, "--check=1" is still unknown.
bool isOwnWord(std::string_view word, const ProgramInfo& info) {
  return std::find(info.ownWords.begin(), info.ownWords.end(), word) != info.ownWords.end();
}

// The one line that names a word the program does not take.
void sayUnknownWord(std::string_view word, const ProgramInfo& info, std::ostream& err) {
  err << info.name << ": " << word << " というオプションはありません (unknown option " << word << ")\n"
      << info.usage;
}

}  // namespace

bool answerInfoRequest(int argc, char** argv, const ProgramInfo& info, std::ostream& out, std::ostream& err,
                       int& exitCode) {
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    std::string_view word = argv[i];
    if (word == "--help" || word == "-h") {
      out << info.usage;
    } else if (word == "--version") {
      out << info.name << ' ' << info.version << '\n';
    } else if (word.size() > 2 && word.substr(0, 2) == "--" && !isOwnWord(word, info)) {
      sayUnknownWord(word, info, err);
      err.flush();
      exitCode = kUsageExitCode;
      return true;
    } else {
      // Also reached by a bare "--", whose size of 2 fails the test above.
      continue;
    }
    // Flushed before the test, since a buffered write may fail only here.
    out.flush();
    exitCode = out ? 0 : 1;
    if (exitCode != 0) err << info.name << ": 書き出せません (cannot write the text)\n";
    return true;
  }
  return false;
}

}  // namespace kesimo

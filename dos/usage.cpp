#include "dos/usage.h"

#include <iostream>

namespace kesimo {

bool answerInfoRequest(int argc, char** argv, const ProgramInfo& info, std::ostream& out, int& exitCode) {
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    std::string_view word = argv[i];
    if (word == "--help" || word == "-h") {
      out << info.usage;
    } else if (word == "--version") {
      out << info.name << ' ' << info.version << '\n';
    } else {
      continue;
    }
    out.flush();
    exitCode = out ? 0 : 1;
    return true;
  }
  return false;
}

bool answerInfoRequest(int argc, char** argv, const ProgramInfo& info, int& exitCode) {
  bool answered = answerInfoRequest(argc, argv, info, std::cout, exitCode);
  if (answered && exitCode != 0) std::cerr << info.name << ": 書き出せません (cannot write the text)\n";
  return answered;
}

}  // namespace kesimo

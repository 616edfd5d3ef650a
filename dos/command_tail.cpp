#include "dos/command_tail.h"

#include "text/words.h"

namespace kesimo {

CommandTail::CommandTail(std::string_view commandLine) {
  std::string_view tail = commandLine;
  if (!tail.empty() && tail.front() == ' ') tail.remove_prefix(1);
  if (!tail_.store(tail)) {
    // A command line longer than the system ever passed: keep the whole
    // words that fit, so no option is cut in the middle.
    std::string rest(tail);
    std::string kept;
    while (true) {
      std::string word = takeToken(rest);
      if (word.empty() || kept.size() + word.size() + (kept.empty() ? 0 : 1) > tail_.capacity()) break;
      if (!kept.empty()) kept += ' ';
      kept += word;
    }
    tail_.store(kept);
  }
}

std::string CommandTail::nextToken() {
  std::string rest(tail_.view());
  std::string word = takeToken(rest);
  tail_.store(rest);
  return word;
}

std::string CommandTail::takeAll() {
  std::string tail(tail_.view());
  tail_.clear();
  return tail;
}

}  // namespace kesimo

#include "dos/options.h"

#include <string>

#include "text/text.h"
#include "text/words.h"

namespace kesimo {

ProgramOptions ProgramOptions::parse(std::string_view commandTail, std::string_view knownLetters) {
  ProgramOptions options;
  std::string rest(commandTail);
  for (std::string word = takeToken(rest); !word.empty(); word = takeToken(rest)) {
    // The first two characters name the option (a double-byte character
    // counts as one); the rest of the word is its value.
    if (word.size() < 2 || word[0] != '/' || sjis::isLeadByte(word[1])) continue;
    char letter = ascii::toUpper(word[1]);
    if (knownLetters.find(letter) == std::string_view::npos) continue;
    std::string_view value = std::string_view(word).substr(2);
    switch (letter) {
      case 'L': {
        // A count of 0 or less is no pause length, and neither is a number
        // beyond 32 bits: the pause is measured.
        NumberResult n = stringToNumber(value, Overflow::Refused);
        if (n.ok && n.value > 0) options.delayCalibration_ = n.value;
        break;
      }
      case 'O': options.alternativeTiles_ = true; break;
      case 'M': options.mouseMode_ = MouseMode::Full; break;
      case 'G': options.questionsEnabled_ = false; break;
      case 'F': options.backgroundColours_ = false; break;
      case 'T':
        options.mouseMode_ = MouseMode::LanesAndAnswers;
        options.tallRows_ = true;
        break;
      default: break;
    }
  }
  return options;
}

}  // namespace kesimo

// The command tail: the text after the program's name, as the programs take
// it word by word (text/words.h) or whole.
#pragma once

#include <string>
#include <string_view>

#include "text/text.h"

namespace kesimo {

class CommandTail {
 public:
  // commandLine: the text after the program name. A line longer than the
  // system ever passed keeps the whole words that fit.
  explicit CommandTail(std::string_view commandLine);

  // Removes and returns the next word.
  std::string nextToken();
  // Removes and returns the whole tail.
  std::string takeAll();

 private:
  FixedText<128> tail_;
};

}  // namespace kesimo

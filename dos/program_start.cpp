// Starting another program (Files::runProgram).
#include "dos/file_errors.h"
#include "dos/files.h"
#include "text/words.h"

namespace kesimo {

void Files::runProgram(std::string_view commandLine) {
  terminal_.pollWatch().activity();
  errors_.clear();
  std::string rest(commandLine);
  std::vector<std::string> words;
  // An empty word ends the loop, so it relies on takeToken taking each word off the front of rest.
  for (std::string word = takeToken(rest); !word.empty(); word = takeToken(rest)) {
    words.push_back(std::move(word));
  }
  if (words.empty()) {
    errors_.store("プログラム実行に異常が有りました。"_sj);
    return;
  }
  // Buffered output must reach the screen before the other program takes the terminal, or it would
  // appear after that program's own.
  terminal_.flush();
  switch (terminal_.platform().runProgram(words)) {
    case 0: break;
    case kFileNotFound: errors_.store("ファイルが有りません。"_sj); break;
    case kPathNotFound: errors_.store("パス名が誤りです。"_sj); break;
    default: errors_.store("プログラム実行に異常が有りました。"_sj); break;
  }
}

}  // namespace kesimo

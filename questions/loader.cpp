// The question collection VEX.DAT: optional "※" header lines with the
// collection's title and author, then 25 records of a question, three
// choices and an answer. The loader reads it into the question store and
// reports every fault in a box, then goes on with what it could read.
#include <string>
#include <vector>

#include "game/game.h"

namespace kesimo {
namespace {

constexpr std::string_view kQuestionFileName = "VEX.DAT";
constexpr std::size_t kQuestionFileBuffer = 1024;

// Bytes that the loader takes as the first byte of a double-byte character
// when it finds the last character of a line from its end.
constexpr bool isFirstByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || b >= 0xE0; }

// Length (1 or 2) of the last character of a text, found from its end: the
// final byte is the second half of a double-byte character when the run of
// first bytes standing directly before it has an odd length.
std::size_t lastCharLength(std::string_view text) {
  if (text.size() < 2) return text.size();
  std::size_t run = 0;
  for (std::size_t i = text.size() - 1; i > 0 && isFirstByte(static_cast<unsigned char>(text[i - 1])); --i) ++run;
  return run % 2 == 1 ? 2 : 1;
}

// The answer line: an optional minus sign, then only digits (half- or
// full-width). Numbers too large for the answer range stay out of range
// instead of wrapping around into it.
struct AnswerLine {
  bool isNumber = false;
  std::int32_t value = 0;
};

AnswerLine readAnswer(std::string_view line) {
  NumberResult parsed = Terminal::stringToNumber(line);
  if (!parsed.ok) return {};
  std::size_t pos = 0;
  bool minus = false;
  if (line[0] == '-') {
    minus = true;
    pos = 1;
  } else if (sjis::charCode(line, 0) == 0x817C) {
    minus = true;
    pos = 2;
  }
  std::int32_t magnitude = 0;
  for (; pos < line.size(); pos += sjis::charLength(line, pos)) {
    DigitResult d = Terminal::digitValue(sjis::charCode(line, pos));
    magnitude = magnitude * 10 + d.value;
    if (magnitude > 1000) magnitude = 1000;  // already far out of range
  }
  return {true, minus ? -magnitude : magnitude};
}

bool isHeaderMark(std::string_view line) {
  return line.size() >= 2 && static_cast<unsigned char>(line[0]) == 0x81 &&
         static_cast<unsigned char>(line[1]) == 0xA6;
}

bool endsWithClosingBracket(std::string_view line) {
  return lastCharLength(line) == 2 && static_cast<unsigned char>(line[line.size() - 2]) == 0x81 &&
         static_cast<unsigned char>(line[line.size() - 1]) == 0x6C;
}

}  // namespace

bool Game::fitTextLine(std::string& line, int k) {
  const std::size_t limit = k == 1 ? 62 : 57;
  bool cut = false;
  if (line.size() > limit) {
    // firstRun[i]: how many first bytes end at byte i in a row. With it each
    // character is taken off the end in constant time, so even very long
    // lines are cut quickly.
    std::vector<std::uint32_t> firstRun(line.size(), 0);
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (isFirstByte(static_cast<unsigned char>(line[i]))) firstRun[i] = (i > 0 ? firstRun[i - 1] : 0) + 1;
    }
    std::size_t length = line.size();
    while (length > limit) {
      std::uint32_t run = length >= 2 ? firstRun[length - 2] : 0;
      length -= run % 2 == 1 ? 2 : 1;
    }
    line.resize(length);
    cut = true;
  }
  sjis::makeDisplayable(line);
  return cut;
}

bool Game::readHeaderLine(std::string_view line) {
  if (!isHeaderMark(line)) return false;
  std::string rest(line.substr(2));
  std::string fields[4];
  for (std::string& field : fields) {
    field = Terminal::takeTokenFrom(rest);
    sjis::makeDisplayable(field);
  }
  collectionTitle.store(fields[1]);   // a field that is too long is not taken
  collectionAuthor.store(fields[3]);
  return true;
}

void Game::errorBox(std::string_view text) {
  term.beep();
  const std::string blankRow = " " + std::string("　　　　　　　　　　　　　　　　　　"_sj) + " ";
  for (int row = 11; row <= 15; ++row) {
    term.moveCursor(row, 16);
    term.writeText(blankRow);
  }
  term.moveCursor(13, 19);
  term.writeText(text);
}

void Game::showLoadError(int code) {
  std::string_view message;
  switch (code) {
    case 1: message = "    問題集の問題が足りません。  "_sj; break;
    case 2: message = "問題集の答が数字ではありません。"_sj; break;
    case 3: message = "  問題集の答の数字が範囲外です。"_sj; break;
    case 4: message = " 問題ﾌｧｲﾙ\"VEX.DAT\"がありません。"_sj; break;
    case 5: message = "    問題集の一行が長すぎます。  "_sj; break;
    default: return;
  }
  errorBox(message);
}

void Game::loadQuestions() {
  collectionTitle.clear();
  collectionAuthor.clear();
  if (!files.fileExists(kQuestionFileName)) {
    showLoadError(4);
    pauseSecond();
    questionsEnabled = 0;
    return;
  }
  files.openForReading(questionFile, kQuestionFileName, kQuestionFileBuffer);
  if (!files.fileErrorText.empty() || !questionFile.isOpen()) {
    errorBox(files.fileErrorText.empty() ? std::string_view("ファイルのオープンに異常が有ります。"_sj)
                                         : files.fileErrorText.view());
    pauseSecond();
    questionsEnabled = 0;
    return;
  }
  for (auto& record : questionText)
    for (auto& text : record) text.clear();
  questionAnswer.fill(0);

  bool headerPossible = true;  // header lines stand only before record 1
  for (int q = 1; q <= kStepsPerCourse; ++q) {
    for (int k = 1; k <= 4; ++k) {
      std::string line = files.readTextLine(questionFile);
      while (headerPossible && readHeaderLine(line)) line = files.readTextLine(questionFile);
      headerPossible = false;
      if (fitTextLine(line, k)) {
        showLoadError(5);
        pauseSecond();
      }
      questionText[q][k].store(line);
    }
    if (files.atEndOfFile(questionFile)) {
      showLoadError(1);
      pauseSecond();
      break;
    }
    AnswerLine answer = readAnswer(files.readTextLine(questionFile));
    if (!answer.isNumber) {
      showLoadError(2);
      pauseSecond();
      break;
    }
    if (answer.value < 0 || answer.value > 3) {
      showLoadError(3);
      pauseSecond();
      break;
    }
    questionAnswer[q] = static_cast<std::uint8_t>(answer.value);
    if (endsWithClosingBracket(questionText[q][1])) questionAnswer[q] = 0;
  }
  files.closeFile(questionFile);
}

}  // namespace kesimo

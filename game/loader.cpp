// The question collection VEX.DAT: optional "※" header lines with the
// collection's title and author, then 25 records of a question, three
// choices and an answer (see collection_reading.h). The loader reads it into
// the question store and reports every fault in a box, then goes on with
// what it could read.
#include <string>

#include "game/game.h"
#include "collection/collection_reading.h"

namespace kesimo {
namespace {

constexpr std::string_view kQuestionFileName = "VEX.DAT";
constexpr std::size_t kQuestionFileBuffer = 1024;

}  // namespace

bool Game::fitTextLine(std::string& line, int k) {
  std::size_t kept = collection::keptLength(line, k == 1 ? collection::kQuestionLimit : collection::kChoiceLimit);
  bool cut = kept < line.size();
  line = collection::displayable(std::string_view(line).substr(0, kept));
  return cut;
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
    pauses_.pauseSecond();
    questionsEnabled_ = false;
    return;
  }
  files.openForReading(questionFile, kQuestionFileName, kQuestionFileBuffer);
  if (!files.fileErrorText.empty() || !questionFile.isOpen()) {
    errorBox(files.fileErrorText.empty() ? std::string_view("ファイルのオープンに異常が有ります。"_sj)
                                         : files.fileErrorText.view());
    pauses_.pauseSecond();
    questionsEnabled_ = false;
    return;
  }
  for (auto& record : questionText)
    for (auto& text : record) text.clear();
  questionAnswer.fill(0);

  // The file is read through the one reading of a collection, which the
  // collection checker uses too; the loader shows its messages in order.
  collection::Reader reader;
  while (reader.wantsLine()) {
    std::string line = files.readTextLine(questionFile);
    reader.take(line, files.atEndOfFile(questionFile));
  }
  const collection::Reading& reading = reader.reading();
  collectionTitle.store(reading.title);
  collectionAuthor.store(reading.author);
  for (int q = 1; q <= kStepsPerCourse; ++q) {
    for (int k = 1; k <= 4; ++k) {
      questionText[q][k].store(reading.texts[static_cast<std::size_t>(q - 1)][static_cast<std::size_t>(k - 1)]);
    }
    questionAnswer[q] = reading.answers[static_cast<std::size_t>(q - 1)];
  }
  for (const collection::Message& message : reading.messages) {
    showLoadError(static_cast<int>(message.code));
    pauses_.pauseSecond();
  }
  files.closeFile(questionFile);
}

}  // namespace kesimo

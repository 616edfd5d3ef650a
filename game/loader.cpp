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

void Game::errorBox(std::string_view text, std::string_view reason) {
  term.beep();
  const std::string blankRow = " " + std::string("　　　　　　　　　　　　　　　　　　"_sj) + " ";
  for (int row = 11; row <= 15; ++row) {
    term.moveCursor(row, 16);
    term.writeText(blankRow);
  }
  term.moveCursor(13, 19);
  term.writeText(text);
  if (reason.empty()) return;
  term.moveCursor(14, 19);
  term.writeText(reason);
}

void Game::showLoadError(collection::LoadMessage message) {
  using collection::LoadMessage;
  std::string_view text;
  switch (message) {
    case LoadMessage::MissingRecords: text = "    問題集の問題が足りません。  "_sj; break;
    case LoadMessage::AnswerNotNumber: text = "問題集の答が数字ではありません。"_sj; break;
    case LoadMessage::AnswerOutOfRange: text = "  問題集の答の数字が範囲外です。"_sj; break;
    case LoadMessage::MissingFile: text = " 問題ﾌｧｲﾙ\"VEX.DAT\"がありません。"_sj; break;
    case LoadMessage::LineTooLong: text = "    問題集の一行が長すぎます。  "_sj; break;
  }
  errorBox(text);
}

void Game::loadQuestions() {
  questions_.clearCollectionInfo();
  if (!files.fileExists(kQuestionFileName)) {
    showLoadError(collection::LoadMessage::MissingFile);
    pauses_.pauseSecond();
    questionsEnabled_ = false;
    return;
  }
  files.openForReading(questionFile, kQuestionFileName, kQuestionFileBuffer);
  if (!files.fileErrorText().empty() || !questionFile.isOpen()) {
    errorBox(files.fileErrorText().empty() ? std::string_view("ファイルのオープンに異常が有ります。"_sj)
                                           : files.fileErrorText().view(),
             files.fileErrorReason());
    pauses_.pauseSecond();
    questionsEnabled_ = false;
    return;
  }
  // The file is read through the one reading of a collection, which the
  // collection checker uses too; the loader shows its messages in order.
  collection::Reader reader;
  while (reader.wantsLine()) {
    std::string line = files.readTextLine(questionFile);
    reader.take(line, files.atEndOfFile(questionFile));
  }
  const collection::Reading& reading = reader.reading();
  questions_.take(reading);
  for (const collection::Message& message : reading.messages) {
    showLoadError(message.code);
    pauses_.pauseSecond();
  }
  files.closeFile(questionFile);
}

}  // namespace kesimo

// The Aiken format (question_import.h): a question on its own line, its
// choices on the lines after it labelled A) B) C) or A. B. C. (also ア イ ウ),
// then "ANSWER: B"; a blank line between questions.
#include <string>
#include <vector>

#include "collection/question_import.h"
#include "collection/question_sources.h"

namespace kesimo::collection {
namespace {

using namespace sources;

struct Block {
  int line = 0;
  std::string question;
  std::vector<std::string> options;
  std::vector<int> labels;
  bool open() const { return line != 0; }
};

void unanswered(QuestionReading& reading, const Block& block) {
  add(reading, block.line, Severity::Error,
      "「ANSWER:」の ぎょうが ありません。この もんだいは よみこみません (the question has no ANSWER: line; it is "
      "left out)");
}

void finish(QuestionReading& reading, const Block& block, std::string_view letter) {
  int count = static_cast<int>(block.options.size());
  if (count > 3) return fourthAnswer(reading, block.line, count);
  if (count < 3) return tooFewChoices(reading, block.line, count);
  int right = labelNumber(letter, false);
  int index = 0;
  for (int k = 0; k < count; ++k)
    if (block.labels[static_cast<std::size_t>(k)] == right) index = k + 1;
  if (right == 0 || index == 0) return unknownAnswer(reading, block.line, letter);
  reading.questions.push_back({block.line, {block.question, block.options[0], block.options[1], block.options[2]}, index});
}

}  // namespace

QuestionReading readAiken(std::string_view utf8) {
  QuestionReading reading;
  Block block;
  for (const SourceLine& line : linesOf(utf8)) {
    std::string_view text = trimmed(line.text);
    std::string_view letter;
    std::size_t start = 0;
    if (text.empty()) {
      // A blank line inside a question before its choices is taken as
      // part of it; after the choices the question needed its answer.
      if (block.open() && !block.options.empty()) {
        unanswered(reading, block);
        block = Block();
      }
      continue;
    }
    if (aikenAnswer(text, letter)) {
      if (block.open()) {
        finish(reading, block, letter);
      } else {
        add(reading, line.number, Severity::Error,
            "もんだいの ない「ANSWER:」の ぎょうです (an ANSWER: line without a question before it)");
      }
      block = Block();
      continue;
    }
    int label = block.open() ? optionLabel(text, start) : 0;
    if (label != 0) {
      block.options.push_back(oneLine(trimmed(text).substr(start)));
      block.labels.push_back(label);
      continue;
    }
    if (block.open() && !block.options.empty()) {
      // A new question where the last one's answer line should be.
      unanswered(reading, block);
      block = Block();
    }
    if (!block.open()) {
      block.line = line.number;
      block.question = oneLine(text);
    } else {
      block.question += ' ';
      block.question += oneLine(text);
    }
  }
  if (block.open()) unanswered(reading, block);
  return reading;
}

}  // namespace kesimo::collection

/*
 * Keeps one collection in fixed slots, which take refills as a whole and setQuestion changes one
 * record at a time. Questions and texts count from 1, so the spare text at index 0 stays empty and
 * answers any bad index.
 */
#include "game/question_store.h"

namespace kesimo {

void QuestionStore::clearCollectionInfo() {
  collectionTitle_.clear();
  collectionAuthor_.clear();
}

void QuestionStore::clearQuestions() {
  for (auto& record : texts_)
    for (auto& text : record) text.clear();
  answers_.fill(0);
}

void QuestionStore::take(const collection::Reading& reading) {
  // A text too long for its slot is not stored, so without this the previous collection's text
  // would remain there.
  clearQuestions();
  collectionTitle_.store(reading.title);
  collectionAuthor_.store(reading.author);
  for (int q = 1; q <= kStepsPerCourse; ++q) {
    // The reading counts from 0: question 25's last choice moves from texts[24][3] to
    // texts_[25][4].
    const auto r = static_cast<std::size_t>(q - 1);
    for (int k = 1; k <= 4; ++k) texts_[static_cast<std::size_t>(q)][static_cast<std::size_t>(k)].store(reading.texts[r][static_cast<std::size_t>(k - 1)]);
    answers_[static_cast<std::size_t>(q)] = reading.answers[r];
  }
}

const QuestionStore::Text& QuestionStore::questionText(int q, int k) const {
  // Record 0 and text 0 are never filled.
  if (!isQuestion(q) || k < 1 || k > 4) return texts_[0][0];
  return texts_[static_cast<std::size_t>(q)][static_cast<std::size_t>(k)];
}

void QuestionStore::setQuestion(int q, std::string_view question, std::string_view choice1,
                                std::string_view choice2, std::string_view choice3, int answer) {
  if (!isQuestion(q)) return;
  auto& record = texts_[static_cast<std::size_t>(q)];
  record[1].store(question);
  record[2].store(choice1);
  record[3].store(choice2);
  record[4].store(choice3);
  // Checked before narrowing to a byte, where 257 would become 1.
  answers_[static_cast<std::size_t>(q)] = static_cast<std::uint8_t>(answer >= 0 && answer <= 3 ? answer : 0);
}

void QuestionStore::setCollectionInfo(std::string_view title, std::string_view author) {
  collectionTitle_.store(title);
  collectionAuthor_.store(author);
}

}  // namespace kesimo

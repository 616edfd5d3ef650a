// The question store: the collection in use, as the loader read it from
// VEX.DAT. Question q (1..25) belongs to step q and has four texts, the
// question (k = 1) and its three choices (k = 2..4), and an answer 1..3;
// an answer of 0 means the step has no question.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "collection/collection_reading.h"
#include "game/course.h"
#include "text/text.h"

namespace kesimo {

class QuestionStore {
 public:
  // A question or a choice (a choice's limit is the shorter one).
  using Text = FixedText<collection::kQuestionLimit>;
  using TitleText = FixedText<collection::kTitleLimit>;
  using AuthorText = FixedText<collection::kAuthorLimit>;

  // The title and author are forgotten before a file is looked for.
  void clearCollectionInfo();
  // What the one reading of a collection gave: every question, the title
  // and the author.
  void take(const collection::Reading& reading);

  // Question q 1..25, text k 1..4; anything else is an empty text.
  const Text& questionText(int q, int k) const;
  // 1..3, or 0 when question q does not exist.
  int questionAnswer(int q) const { return isQuestion(q) ? answers_[static_cast<std::size_t>(q)] : 0; }
  bool hasQuestion(int q) const { return questionAnswer(q) != 0; }
  const TitleText& collectionTitle() const { return collectionTitle_; }
  const AuthorText& collectionAuthor() const { return collectionAuthor_; }

  // One question stored as given (texts too long for the store are not
  // stored; an answer outside 0..3 is 0).
  void setQuestion(int q, std::string_view question, std::string_view choice1, std::string_view choice2,
                   std::string_view choice3, int answer);
  void setCollectionInfo(std::string_view title, std::string_view author);

  static bool isQuestion(int q) { return q >= 1 && q <= kStepsPerCourse; }

 private:
  void clearQuestions();

  std::array<std::array<Text, 5>, kStepsPerCourse + 1> texts_{};  // [q 1..25][k 1..4]
  std::array<std::uint8_t, kStepsPerCourse + 1> answers_{};        // [q 1..25]
  TitleText collectionTitle_;
  AuthorText collectionAuthor_;
};

}  // namespace kesimo

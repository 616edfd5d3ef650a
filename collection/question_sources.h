// What the readers of question_import.h share: trimming a field, the labels
// and numbers of choices, and the findings every format can give.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "collection/question_import.h"

namespace kesimo::collection::sources {

// Without ASCII blanks, tabs, CR and LF at either end.
std::string_view trimmed(std::string_view text);
// Line breaks and tabs inside a text as single blanks, trimmed.
std::string oneLine(std::string_view text);
// The lines of a text (LF or CR LF), with their 1-based numbers.
struct SourceLine {
  int number;
  std::string_view text;
};
std::vector<SourceLine> linesOf(std::string_view text);

// The number (1, 2, ...) that a choice's label stands for: A B C D ...,
// ア イ ウ エ ... (full- or half-width), あ い う え ...; with digits also
// 1 2 3 ..., １ ２ ３ ... and ① ② ③ .... 0 when it is none of them.
int labelNumber(std::string_view label, bool digits);
// The label at the start of an option line ("A)", "B.", "ア）", "イ．", "ウ、")
// and where the option's text begins; 0 when the line has none.
int optionLabel(std::string_view line, std::size_t& textStart);

// An Aiken answer line: "ANSWER:" (either case, a full-width colon too) and
// the letter after it.
bool aikenAnswer(std::string_view line, std::string_view& letter);

void add(QuestionReading& reading, int line, Severity severity, std::string text);
// The source has a fourth answer (or more): the game's questions have three.
void fourthAnswer(QuestionReading& reading, int line, int answers);
// Fewer than three choices.
void tooFewChoices(QuestionReading& reading, int line, int choices);
// Which choice is right cannot be told from this.
void unknownAnswer(QuestionReading& reading, int line, std::string_view written);

}  // namespace kesimo::collection::sources

// The GIFT format's multiple-choice questions (question_import.h):
// "::title:: question {=right ~wrong ~wrong}", a blank line between
// questions, "//" comment lines, "$CATEGORY:" lines, and the backslash
// escapes \~ \= \# \{ \} \: \\ and \n. The other kinds of GIFT questions
// (true/false, short answer, matching, numeric, essay, description) are
// named as not taken.
#include <string>
#include <vector>

#include "collection/question_import.h"
#include "collection/question_sources.h"
#include "text/dos_names.h"

namespace kesimo::collection {
namespace {

using namespace sources;

// The position of the first c in text that no backslash escapes, from.
std::size_t findPlain(std::string_view text, std::string_view c, std::size_t from = 0) {
  // Steps over a backslash together with the character after it, so in "a\{b{" the search for "{"
  // gives 4, not 2. from must not point into the middle of an escape.
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
      continue;
    }
    if (text.compare(i, c.size(), c) == 0) return i;
  }
  return std::string_view::npos;
}

std::string unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash that ends the text has nothing to escape and is kept. An escaped n becomes a
    // real line break, which oneLine then handles like the breaks between source lines.
    if (text[i] == '\\' && i + 1 < text.size()) {
      ++i;
      out += text[i] == 'n' ? '\n' : text[i];
    } else {
      out += text[i];
    }
  }
  return oneLine(out);
}

// Only text is folded, so upper has to be given in folded form already.
bool foldedEquals(std::string_view text, std::string_view upper) { return dos::foldCase(text) == upper; }

void notTaken(QuestionReading& reading, int line, const char* kana, const char* english) {
  add(reading, line, Severity::Error,
      std::string("GIFT の ") + kana + " の もんだいは よみこめません。えらぶ もんだい {=せいかい ~ちがう ~ちがう} "
      "だけ です (GIFT " + english + " questions are not taken, only multiple choice ones)");
}

struct Choice {
  bool right = false;
  std::string text;
};

// The answers between the braces, each begun by = (right) or ~ (wrong),
// without their feedback (#...) and weights (%50%).
std::vector<Choice> choicesOf(std::string_view inside) {
  // The caller makes sure that inside begins with = or ~: the character at i is taken as the
  // marker without a check, and each later round starts on the marker where the last one stopped.
  std::vector<Choice> choices;
  std::size_t i = 0;
  while (i < inside.size()) {
    std::size_t next = inside.size();
    std::size_t at = i + 1;
    for (; at < inside.size(); ++at) {
      if (inside[at] == '\\') {
        ++at;
        continue;
      }
      if (inside[at] == '=' || inside[at] == '~') {
        next = at;
        break;
      }
    }
    std::string_view answer = inside.substr(i + 1, next - i - 1);
    // Feedback and weight are cut off while the escapes are still in place; unescaping first would
    // turn a literal \# into the start of feedback.
    std::size_t feedback = findPlain(answer, "#");
    if (feedback != std::string_view::npos) answer = answer.substr(0, feedback);
    answer = trimmed(answer);
    if (answer.substr(0, 1) == "%") {
      // For "%50%Paris" close is 3 and four characters go, leaving "Paris". Without a second % the
      // text stays whole.
      std::size_t close = answer.find('%', 1);
      if (close != std::string_view::npos) answer.remove_prefix(close + 1);
    }
    choices.push_back({inside[i] == '=', unescaped(answer)});
    i = next;
  }
  return choices;
}

void readQuestion(std::string_view block, int line, QuestionReading& reading) {
  block = trimmed(block);
  if (block.substr(0, 2) == "::") {
    // Searches from 2, past the opening ::, which would otherwise match itself.
    std::size_t end = findPlain(block, "::", 2);
    if (end != std::string_view::npos) block = trimmed(block.substr(end + 2));
  }
  if (block.substr(0, 1) == "[") {
    std::size_t end = block.find(']');
    // A short bracket such as [markdown], whose ] is at 9, is dropped as a format mark; one
    // closing at 12 or later stays in the question's text.
    if (end != std::string_view::npos && end < 12) block = trimmed(block.substr(end + 1));
  }
  std::size_t open = findPlain(block, "{");
  if (open == std::string_view::npos)
    return notTaken(reading, line, "せつめい (こたえの {…} が ない)", "description (no {...} answers)");
  std::size_t close = findPlain(block, "}", open + 1);
  if (close == std::string_view::npos) {
    add(reading, line, Severity::Error,
        "「{」の あとに「}」が ありません。この もんだいは よみこみません (the answers' { is never closed; the "
        "question is left out)");
    return;
  }
  std::string_view inside = trimmed(block.substr(open + 1, close - open - 1));
  std::string question = unescaped(block.substr(0, open));
  std::string after = unescaped(block.substr(close + 1));
  if (!after.empty()) question += "（　）" + after;
  if (inside.empty()) return notTaken(reading, line, "かく こたえ", "essay");
  if (foldedEquals(inside, "T") || foldedEquals(inside, "F") || foldedEquals(inside, "TRUE") ||
      foldedEquals(inside, "FALSE"))
    return notTaken(reading, line, "○×", "true/false");
  if (inside.front() == '#') return notTaken(reading, line, "すうじ", "numerical");
  // Has to come before the marker check and choicesOf: matching pairs begin with = too and would
  // be counted as right answers.
  if (findPlain(inside, "->") != std::string_view::npos) return notTaken(reading, line, "くみあわせ", "matching");
  if (inside.front() != '=' && inside.front() != '~') {
    add(reading, line, Severity::Error,
        "{…} の なかが「=」か「~」で はじまって いません (the answers must each begin with = or ~; the question is "
        "left out)");
    return;
  }
  std::vector<Choice> choices = choicesOf(inside);
  int right = 0;
  int wrong = 0;
  int index = 0;
  for (std::size_t k = 0; k < choices.size(); ++k) {
    if (choices[k].right) {
      ++right;
      // Counts from 1, so {~a =b ~c} gives 2. With several right answers the last one wins here,
      // but the right != 1 test below turns those away.
      index = static_cast<int>(k) + 1;
    } else {
      ++wrong;
    }
  }
  // Tested before the count, so {=a} or {=a =b} is named a short answer question, not one with too
  // few choices.
  if (wrong == 0) return notTaken(reading, line, "ことばで こたえる", "short answer");
  int count = static_cast<int>(choices.size());
  if (count > 3) return fourthAnswer(reading, line, count);
  if (count < 3) return tooFewChoices(reading, line, count);
  if (right != 1) {
    add(reading, line, Severity::Error,
        std::string(right == 0 ? "せいかい (=) が ありません" : "せいかい (=) が 2つ いじょう あります") +
            "。この もんだいは よみこみません (a question needs exactly one right answer marked =; it is left out)");
    return;
  }
  reading.questions.push_back({line, {question, choices[0].text, choices[1].text, choices[2].text}, index});
}

}  // namespace

QuestionReading readGift(std::string_view utf8) {
  QuestionReading reading;
  std::string block;
  int blockLine = 0;
  // blockLine 0 means that no question is open, so several blank lines in a row, or a blank first
  // line, read nothing.
  auto flush = [&] {
    if (blockLine != 0) readQuestion(block, blockLine, reading);
    block.clear();
    blockLine = 0;
  };
  for (const SourceLine& line : linesOf(utf8)) {
    std::string_view text = trimmed(line.text);
    // A blank line ends a question, also one whose braces never closed.
    if (text.empty()) {
      flush();
      continue;
    }
    // Skipped before blockLine is set: a comment neither starts a question nor splits the one it
    // stands in.
    if (text.substr(0, 2) == "//") continue;
    if (text.substr(0, 9) == "$CATEGORY") {
      add(reading, line.number, Severity::Note,
          std::to_string(line.number) + " ぎょうめの $CATEGORY は みだしなので よみとばしました (line " +
              std::to_string(line.number) + ": the category line is a header: skipped)");
      continue;
    }
    // Problems found in a question are reported at its first line, whichever line they stand on.
    if (blockLine == 0) blockLine = line.number;
    block += line.text;
    // The break keeps the last word of one line apart from the first of the next.
    block += '\n';
  }
  // The last question may have no blank line after it.
  flush();
  return reading;
}

}  // namespace kesimo::collection

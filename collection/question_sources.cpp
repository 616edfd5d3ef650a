// The helpers the question readers share (question_sources.h).
#include "collection/question_sources.h"

#include <array>
#include <utility>

#include "text/dos_names.h"

namespace kesimo::collection::sources {

// Cuts text into trimmed pieces and lines, looks up choice labels and words the findings, all on
// behalf of the format readers. trimmed, linesOf and aikenAnswer hand back views into the caller's
// text, which must outlive them; oneLine builds a new string. Labels are compared as whole UTF-8
// strings against fixed tables. The functions for findings only append to the reading, so a caller
// must itself leave the question out.
std::string_view trimmed(std::string_view text) {
  // These four are single ASCII bytes that cannot occur inside a longer UTF-8 character, so
  // testing byte by byte splits nothing. A full-width blank is kept.
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string oneLine(std::string_view text) {
  std::string out;
  // Remembers a break until the next character is written, so CR, LF and tab in a row become one
  // blank: "a\r\n\tb" gives "a b".
  bool blank = false;
  for (char c : trimmed(text)) {
    if (c == '\n' || c == '\r' || c == '\t') {
      blank = true;
      continue;
    }
    if (blank && !out.empty() && out.back() != ' ') out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

std::vector<SourceLine> linesOf(std::string_view text) {
  std::vector<SourceLine> lines;
  int number = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back({++number, line});
  }
  return lines;
}

namespace {

// The labels of choices 1 to 5, in each of the ways they are written.
constexpr std::array<std::array<std::string_view, 5>, 7> kLetterLabels{{
    {"A", "B", "C", "D", "E"},
    {"a", "b", "c", "d", "e"},
    {"Ａ", "Ｂ", "Ｃ", "Ｄ", "Ｅ"},
    {"ア", "イ", "ウ", "エ", "オ"},
    {"ｱ", "ｲ", "ｳ", "ｴ", "ｵ"},
    {"あ", "い", "う", "え", "お"},
    {"ａ", "ｂ", "ｃ", "ｄ", "ｅ"},
}};
// Kept apart from the letters because digits count as labels only where the caller asks for them.
// Both tables go on to 5, so that a fourth or fifth choice is recognised as such.
constexpr std::array<std::array<std::string_view, 5>, 3> kDigitLabels{{
    {"1", "2", "3", "4", "5"},
    {"１", "２", "３", "４", "５"},
    {"①", "②", "③", "④", "⑤"},
}};

// What may stand between a label and its option's text.
constexpr std::array<std::string_view, 6> kLabelEnds{")", ".", "）", "．", "、", "。"};

}  // namespace

// The whole text must equal the label: "B" gives 2, "B)" gives 0. Nothing is trimmed here.
int labelNumber(std::string_view label, bool digits) {
  for (const auto& row : kLetterLabels)
    for (std::size_t i = 0; i < row.size(); ++i)
      if (label == row[i]) return static_cast<int>(i + 1);
  if (!digits) return 0;
  for (const auto& row : kDigitLabels)
    for (std::size_t i = 0; i < row.size(); ++i)
      if (label == row[i]) return static_cast<int>(i + 1);
  return 0;
}

// A letter counts only with an end mark right after it, so "Apple" gives 0. "ア）あか" gives 1 with
// textStart 6, three bytes each for the letter and the mark.
int optionLabel(std::string_view line, std::size_t& textStart) {
  line = trimmed(line);
  for (const auto& row : kLetterLabels) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (line.substr(0, row[i].size()) != row[i]) continue;
      std::string_view rest = line.substr(row[i].size());
      for (std::string_view end : kLabelEnds) {
        if (rest.substr(0, end.size()) != end) continue;
        // Counted in bytes from the start of the trimmed line, so a caller must trim its own line
        // before using it. It is left untouched when 0 is returned.
        textStart = row[i].size() + end.size();
        return static_cast<int>(i + 1);
      }
    }
  }
  return 0;
}

bool aikenAnswer(std::string_view line, std::string_view& letter) {
  line = trimmed(line);
  if (dos::foldCase(line.substr(0, 6)) != "ANSWER") return false;
  std::string_view rest = trimmed(line.substr(6));
  if (rest.substr(0, 1) == ":") {
    rest.remove_prefix(1);
  } else if (rest.substr(0, 3) == "：") {
    rest.remove_prefix(3);
  } else {
    return false;
  }
  // May be empty: "ANSWER:" alone is still an answer line, and judging the letter is left to the
  // caller.
  letter = trimmed(rest);
  return true;
}

void add(QuestionReading& reading, int line, Severity severity, std::string text) {
  reading.findings.push_back({line, severity, std::move(text)});
}

void fourthAnswer(QuestionReading& reading, int line, int answers) {
  add(reading, line, Severity::Error,
      std::to_string(answers) +
          "つめの こたえが あります。ゲームの せんたくしは 3つ です。この もんだいは よみこみません (" +
          std::to_string(answers) + " answers: the game's questions have three choices; this question is left out)");
}

void tooFewChoices(QuestionReading& reading, int line, int choices) {
  add(reading, line, Severity::Error,
      "せんたくしが 3つ ありません。この もんだいは よみこみません (" + std::to_string(choices) +
          (choices == 1 ? " choice" : " choices") + ", the game's questions have three; this question is left out)");
}

void unknownAnswer(QuestionReading& reading, int line, std::string_view written) {
  std::string shown = showHostText(written);
  // An empty answer gets a wording of its own, since the general one would quote nothing.
  if (written.empty()) {
    add(reading, line, Severity::Error,
        "せいかいが かいて ありません。この もんだいは よみこみません (no right answer is given; this question is "
        "left out)");
    return;
  }
  add(reading, line, Severity::Error,
      "せいかい「" + shown +
          "」が わかりません。1〜3、①〜③、ア〜ウ か せんたくしの ことばで かいて ください (the right answer \"" +
          shown + "\" is none of 1-3, ①-③, ア-ウ or a choice's own text; this question is left out)");
}

}  // namespace kesimo::collection::sources

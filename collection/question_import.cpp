// Sources of questions into collections (question_import.h): the source's
// coding and format, each question held to what the game keeps, and the
// collections of 25 written as the page's editor writes one.
#include "collection/question_import.h"

#include <algorithm>
#include <utility>

#include "collection/question_sources.h"
#include "text/dos_names.h"
#include "text/text.h"
#include "text/words.h"

namespace kesimo::collection {
namespace {

using namespace sources;

// Takes a source's bytes through to finished collections, with one Import object passed along to
// gather the coding, the findings and the collections. importQuestions decodes the bytes, settles
// the format and then goes one of two ways. A collection's own text is converted and checked as a
// whole; the other formats go through a reader, then holds for each question, then
// writeCollections. A question with a finding of Error from holds does not reach writeCollections.
// Findings pile up stage by stage, so sorting them and counting the errors have to come last.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool wholeUtf8(std::string_view bytes) {
  std::u32string ignored;
  return utf8::decode(bytes, ignored) == bytes.size();
}

// The source as UTF-8 text, and how it was written.
bool decodeSource(std::string_view bytes, Import& import, std::string& text) {
  // This test has to come first: ASCII text in UTF-16 is ASCII bytes with zero bytes between them,
  // which is also well-formed UTF-8 and could be accepted further down.
  if (looksLikeUtf16(bytes)) {
    import.findings.push_back({0, Severity::Error,
                               "この ファイルは UTF-16 です。UTF-8 か CSV (Shift-JIS) で ほぞんして ください (the "
                               "file is UTF-16 text: save it as UTF-8 or as CSV)"});
    return false;
  }
  // The mark alone is not enough. If the bytes after it are not well-formed UTF-8, the source
  // falls through to the Shift-JIS attempt. When it is accepted, the three bytes are dropped, so
  // that the first line or cell begins with its real first character.
  if (bytes.substr(0, kBom.size()) == kBom && wholeUtf8(bytes)) {
    import.coding = TextCoding::Utf8WithBom;
    text = bytes.substr(kBom.size());
    return true;
  }
  // Shift-JIS text is almost never well-formed UTF-8; where it is by chance,
  // it reads as control characters (looksLikeUtf8 says no).
  if (wholeUtf8(bytes) && (sjis::isAscii(bytes) || looksLikeUtf8(bytes))) {
    import.coding = TextCoding::Utf8;
    text = bytes;
    return true;
  }
  if (sjis::toUtf8(bytes, text)) {
    import.coding = TextCoding::ShiftJis;
    return true;
  }
  // Reached when the bytes are well-formed UTF-8 that looksLikeUtf8 doubted, but Shift-JIS could
  // not take them either. UTF-8 is then the only reading left.
  if (wholeUtf8(bytes)) {
    import.coding = TextCoding::Utf8;
    text = bytes;
    return true;
  }
  import.findings.push_back({0, Severity::Error,
                             "UTF-8 でも Shift-JIS でも ありません。よみこめません (the text is neither UTF-8 nor "
                             "Shift-JIS)"});
  return false;
}

std::string extensionOf(std::string_view name) {
  // The folders go first, so that a dot in a folder's name is not taken for the extension:
  // "a.b/notes" gives an empty string, "a.b/notes.csv" gives "CSV".
  std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : dos::foldCase(name.substr(dot + 1));
}

// A line counts as GIFT by its title or category mark, or by an answer mark directly after its
// first brace. Only that first brace is looked at, and one with a backslash before it is plain
// text. "2+2 {=4 ~5 ~6}" counts; "{x}" does not.
bool giftLine(std::string_view line) {
  line = trimmed(line);
  if (line.substr(0, 2) == "::" || line.substr(0, 9) == "$CATEGORY") return true;
  std::size_t open = line.find('{');
  if (open == std::string_view::npos || (open > 0 && line[open - 1] == '\\')) return false;
  std::string_view inside = trimmed(line.substr(open + 1));
  return !inside.empty() && (inside.front() == '=' || inside.front() == '~');
}

const char* partName(std::size_t k) {
  switch (k) {
    case 0: return "もんだい";
    case 1: return "せんたくし1";
    case 2: return "せんたくし2";
    default: return "せんたくし3";
  }
}
const char* englishPart(std::size_t k) {
  switch (k) {
    case 0: return "the question";
    case 1: return "choice 1";
    case 2: return "choice 2";
    default: return "choice 3";
  }
}

// Walks from the start because the second byte of a Shift-JIS character can look like a whole
// single-byte one, so the text cannot be read backwards. Empty text gives an empty view.
std::string_view lastCharacter(std::string_view sjisText) {
  std::size_t last = 0;
  for (std::size_t i = 0; i < sjisText.size(); i += sjis::charLength(sjisText, i)) last = i;
  return sjisText.substr(last);
}

// Whether the game keeps the question as it is written; every reason it
// does not is a finding on the question's row or line.
bool holds(SourceQuestion& question, std::vector<Finding>& findings) {
  // Stays true until refuse is called. The loop goes on to the other parts after a refusal, so one
  // pass reports an empty choice 1 and an overlong choice 3 together.
  bool ok = true;
  auto refuse = [&](std::string text) {
    findings.push_back({question.line, Severity::Error, std::move(text)});
    ok = false;
  };
  for (std::size_t k = 0; k < 4; ++k) {
    std::string& text = question.texts[k];
    // Written back into the question, so the text measured here is the text writeCollections
    // writes. A line break left inside would also push the record past its five lines.
    text = oneLine(text);
    std::string part = partName(k);
    std::string english = englishPart(k);
    if (text.empty()) {
      refuse(part + "が ありません。この もんだいは よみこみません (" + english + " is empty; the question is left out)");
      continue;
    }
    LineConversion converted = convertLine(text);
    if (!converted.ok()) {
      std::string characters;
      for (const LineConversion::Refused& r : converted.refused) {
        std::string one = r.character == 0xFFFD ? std::string("\xEF\xBF\xBD") : utf8::encode(r.character);
        // The brackets are part of the search, so each refused character is listed once however
        // often it occurs in the text.
        if (characters.find("「" + one + "」") == std::string::npos) characters += "「" + one + "」";
      }
      refuse(part + "の " + characters + "は Shift-JIS に ない もじです。つかえません (" + english +
             " holds characters Shift-JIS cannot hold; the question is left out)");
      continue;
    }
    std::size_t limit = k == 0 ? kQuestionLimit : kChoiceLimit;
    // The limit counts Shift-JIS bytes, not characters: a full-width character uses two. The
    // converted bytes are measured because the UTF-8 text has a different length.
    if (converted.bytes.size() > limit) {
      refuse(part + "が ながすぎます (" + std::to_string(limit) + " バイト まで、いまは " +
             std::to_string(converted.bytes.size()) + " バイト)。この もんだいは よみこみません (" + english +
             " is " + std::to_string(converted.bytes.size()) + " bytes in Shift-JIS, the game keeps " +
             std::to_string(limit) + "; the question is left out)");
      continue;
    }
    // These two rules concern the question's line only; a choice may begin with ※ or end with 〕.
    if (k == 0 && isHeaderLine(converted.bytes)) {
      refuse("もんだいは 「※」で はじめられません (a question beginning with ※ would be read as a header line; "
             "the question is left out)");
    } else if (k == 0 && lastCharacter(converted.bytes) == "〕"_sj) {
      refuse("「〕」で おわる もんだいは でません。この もんだいは よみこみません (a question ending in 〕 is never "
             "asked; the question is left out)");
    }
  }
  return ok;
}

// The title as a header can hold it: in Shift-JIS, without the characters
// that separate the header's fields, cut to its limit.
std::string headerTitle(std::string_view utf8Title) {
  // Refused characters raise no finding here. A title is made to fit, where a question's text
  // would be refused.
  std::string sjisTitle = convertLine(utf8Title).bytes;
  std::string kept;
  for (std::size_t i = 0; i < sjisTitle.size(); i += sjis::charLength(sjisTitle, i)) {
    if (isSeparatorAt(sjisTitle, i)) continue;
    kept.append(sjisTitle, i, sjis::charLength(sjisTitle, i));
  }
  // Done after the separators are gone, since removing one can bring a ※ to the front. The
  // character is two bytes in Shift-JIS.
  if (isHeaderLine(kept)) kept.erase(0, 2);
  // The cut comes last, so that characters already dropped do not use up the title's room.
  return kept.substr(0, keptLength(kept, kTitleLimit));
}

// Takes the source's raw bytes, not the decoded text, and adds either one collection or none. A
// refusal in the conversion ends it before the check; a failed check ends it before anything is
// built.
void importCollectionText(std::string_view bytes, Import& import) {
  ConvertResult converted = convertCollection(bytes);
  if (!converted.ok) {
    for (const Refusal& r : converted.refusals) import.findings.push_back({r.line, Severity::Error, r.text});
    return;
  }
  CheckResult checked = checkCollection(converted.bytes);
  // Copied before the verdict is looked at, so a collection that passes still brings along the
  // problems found in it, each with its own severity.
  for (const Problem& p : checked.problems) import.findings.push_back({p.line, p.severity, p.text});
  if (!checked.passes()) return;
  ImportedCollection collection;
  collection.title = sjis::toUtf8(checked.title);
  collection.author = sjis::toUtf8(checked.author);
  for (const LoadedRecord& record : checked.records) {
    SourceQuestion question;
    for (std::size_t k = 0; k < 4; ++k) question.texts[k] = sjis::toUtf8(record.lines[k]);
    question.answer = record.answer;
    collection.records.push_back(std::move(question));
  }
  collection.bytes = std::move(converted.bytes);
  collection.questions = checked.questionsAsked();
  collection.firstLine = 1;
  collection.lastLine = converted.lines;
  import.collections.push_back(std::move(collection));
}

// Cuts the questions into runs of 25. With 30 questions, the first run takes 0 to 24 as number 1
// and the second takes 25 to 29 as number 2, with 5 questions and 20 empty records. No questions
// give no collection, which importQuestions reports.
void writeCollections(std::vector<SourceQuestion> questions, std::string_view title, Import& import) {
  std::string baseTitle = headerTitle(title);
  for (std::size_t first = 0; first < questions.size(); first += kQuestionsPerCollection) {
    std::size_t end = std::min(questions.size(), first + kQuestionsPerCollection);
    ImportedCollection collection;
    int n = static_cast<int>(first / kQuestionsPerCollection) + 1;
    collection.title = sjis::toUtf8(numberedName(baseTitle, n, kTitleLimit));
    collection.records.assign(questions.begin() + static_cast<std::ptrdiff_t>(first),
                              questions.begin() + static_cast<std::ptrdiff_t>(end));
    collection.questions = static_cast<int>(end - first);
    collection.firstLine = collection.records.front().line;
    collection.lastLine = collection.records.back().line;
    // The records added are default ones, four empty texts and answer 0, which is how a record
    // that asks nothing is written.
    collection.records.resize(kQuestionsPerCollection);
    // The run is written out as text and sent through the same conversion and check as a
    // collection text from outside, so both ways produce their bytes alike.
    ConvertResult converted = convertCollection(collectionText(collection.title, "", collection.records));
    CheckResult checked = checkCollection(converted.bytes);
    if (!converted.ok || !checked.passes()) {
      // The questions were held to the game's rules one by one; a
      // collection of them that does not pass is a fault of this program.
      import.findings.push_back({collection.firstLine, Severity::Error,
                                 "もんだいしゅうに できませんでした (the questions did not make a collection that "
                                 "passes the check)"});
      // Only this run is lost; the later ones are still written and keep their own numbers.
      continue;
    }
    collection.bytes = std::move(converted.bytes);
    import.collections.push_back(std::move(collection));
  }
}

}  // namespace

int Import::questions() const {
  int count = 0;
  for (const ImportedCollection& c : collections) count += c.questions;
  return count;
}

QuestionFormat formatOf(std::string_view fileName, std::string_view utf8) {
  std::string extension = extensionOf(fileName);
  // A known extension decides without a look at the text, so GIFT text in a .csv file is still
  // read as a spreadsheet.
  if (extension == "CSV") return QuestionFormat::Spreadsheet;
  if (extension == "TSV" || extension == "TAB") return QuestionFormat::Tabs;
  if (extension == "GIFT") return QuestionFormat::Gift;
  if (extension == "AIKEN") return QuestionFormat::Aiken;
  if (extension.rfind("VE", 0) == 0 || extension == "DAT") return QuestionFormat::Collection;
  // A text the game loads cleanly as it is stays a collection's text.
  ConvertResult asCollection = convertCollection(utf8);
  // Must come before the line tests below, because a valid collection may hold questions with
  // tabs, commas or braces that would count towards another format.
  if (asCollection.ok && checkCollection(asCollection.bytes).passes()) return QuestionFormat::Collection;
  int lines = 0;
  int tabs = 0;
  int commas = 0;
  bool first = true;
  // The first line with an Aiken answer or a GIFT mark decides at once. Tabs and commas are
  // weighed only when the whole text has neither.
  for (const SourceLine& line : linesOf(utf8)) {
    std::string_view text = trimmed(line.text);
    if (text.empty()) continue;
    if (first && text.substr(0, 3) == "※") return QuestionFormat::Collection;
    first = false;
    std::string_view letter;
    if (aikenAnswer(text, letter)) return QuestionFormat::Aiken;
    if (giftLine(text)) return QuestionFormat::Gift;
    ++lines;
    // Looks at the untrimmed line, since trimming takes away the tabs of empty cells at either
    // end.
    if (line.text.find('\t') != std::string_view::npos) ++tabs;
    // Four commas make the five cells of a plain row. Fewer are likely to be commas within a
    // sentence.
    if (std::count(text.begin(), text.end(), ',') >= 4) ++commas;
  }
  // Half of the lines that are not blank is enough: 2 of 3 qualifies (4 >= 3), 1 of 3 does not (2
  // < 3). Tabs are tried first, so they win when both reach half.
  if (lines > 0 && tabs * 2 >= lines) return QuestionFormat::Tabs;
  if (lines > 0 && commas * 2 >= lines) return QuestionFormat::Spreadsheet;
  return QuestionFormat::Collection;
}

std::string describeSource(QuestionFormat format, TextCoding coding) {
  std::string name;
  switch (format) {
    case QuestionFormat::Collection: name = "もんだいしゅうの テキスト (collection text)"; break;
    case QuestionFormat::Spreadsheet: name = "CSV"; break;
    case QuestionFormat::Tabs: name = "TSV"; break;
    case QuestionFormat::Aiken: name = "Aiken"; break;
    case QuestionFormat::Gift: name = "GIFT"; break;
  }
  switch (coding) {
    case TextCoding::Utf8: return name + " (UTF-8)";
    case TextCoding::Utf8WithBom: return name + " (UTF-8 BOM つき, with a byte order mark)";
    case TextCoding::ShiftJis: return name + " (Shift-JIS)";
  }
  return name;
}

Import importQuestions(std::string_view bytes, std::string_view fileName, std::string_view title) {
  Import import;
  std::string text;
  // On failure decodeSource has added exactly one error, which is why the count is set to 1
  // directly. read stays false.
  if (!decodeSource(bytes, import, text)) {
    import.errors = 1;
    return import;
  }
  import.read = true;
  import.format = formatOf(fileName, text);
  if (import.format == QuestionFormat::Collection) {
    importCollectionText(bytes, import);
  } else {
    QuestionReading reading = import.format == QuestionFormat::Spreadsheet ? readSpreadsheet(text, ',')
                              : import.format == QuestionFormat::Tabs      ? readSpreadsheet(text, '\t')
                              : import.format == QuestionFormat::Aiken     ? readAiken(text)
                                                                           : readGift(text);
    import.findings = std::move(reading.findings);
    std::vector<SourceQuestion> taken;
    // holds also tidies the question's texts in place, so the move has to come after it. Questions
    // that follow a refused one close up: 26 with one refused fill a single collection.
    for (SourceQuestion& question : reading.questions)
      if (holds(question, import.findings)) taken.push_back(std::move(question));
    writeCollections(std::move(taken), title, import);
    if (import.collections.empty()) {
      import.findings.push_back({0, Severity::Error,
                                 "よみこめる もんだいが ありません (no question in the source could be taken)"});
    }
  }
  std::stable_sort(import.findings.begin(), import.findings.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  for (const Finding& f : import.findings)
    if (f.severity == Severity::Error) ++import.errors;
  return import;
}

std::string numberedName(std::string_view sjisName, int n, std::size_t limit) {
  std::string suffix = n > 1 ? std::to_string(n) : std::string();
  // The number takes its room first and the name gets the rest. With a limit of 8 and n = 12, 6
  // bytes remain, which is three full-width characters.
  std::size_t room = limit > suffix.size() ? limit - suffix.size() : 0;
  return std::string(sjisName.substr(0, keptLength(sjisName, room))) + suffix;
}

std::string collectionText(std::string_view title, std::string_view author,
                           const std::vector<SourceQuestion>& records) {
  std::string text = "※1 " + std::string(title);
  if (!author.empty()) text += " - " + std::string(author);
  text += '\n';
  for (const SourceQuestion& record : records) {
    // Four texts and the answer make the record's five lines. The texts must hold no line break of
    // their own, or the records after them would shift.
    for (const std::string& line : record.texts) text += line + '\n';
    text += std::to_string(record.answer) + '\n';
  }
  return text;
}

}  // namespace kesimo::collection

#include "collection/collection_reading.h"

#include "text/words.h"
#include "text/text.h"

namespace kesimo::collection {
namespace {

// Length (1 or 2) of the last character of a text, found from its end: the
// final byte is the second half of a double-byte character when the run of
// first bytes standing directly before it has an odd length.
std::size_t lastCharLength(std::string_view text) {
  if (text.size() < 2) return text.size();
  std::size_t run = 0;
  for (std::size_t i = text.size() - 1; i > 0 && sjis::isLeadByteFromEnd(static_cast<unsigned char>(text[i - 1])); --i) ++run;
  return run % 2 == 1 ? 2 : 1;
}

bool endsWithClosingBracket(std::string_view line) {
  return lastCharLength(line) == 2 && sjis::charCode(line, line.size() - 2) == 0x816C;  // 〕
}

// The answer line: an optional minus sign, then only digits (half- or
// full-width). Numbers too large for the answer range stay out of range
// instead of wrapping around into it.
AnswerLine readAnswer(std::string_view line) {
  AnswerLine answer;
  answer.read.assign(line);
  NumberResult parsed = stringToNumber(line);
  if (!parsed.ok) return answer;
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
    DigitResult d = digitValue(sjis::charCode(line, pos));
    magnitude = magnitude * 10 + d.value;
    if (magnitude > 1000) magnitude = 1000;  // already far out of range
  }
  std::int32_t value = minus ? -magnitude : magnitude;
  if (value < 0 || value > 3) {
    answer.verdict = AnswerLine::Verdict::OutOfRange;
  } else {
    answer.verdict = AnswerLine::Verdict::Ok;
    answer.value = value;
  }
  return answer;
}

}  // namespace

std::size_t keptLength(std::string_view line, std::size_t limit) {
  std::size_t length = line.size();
  if (length <= limit) return length;
  // firstRun[i]: how many first bytes end at byte i in a row. With it each
  // character is taken off the end in constant time, so even very long lines
  // are cut quickly.
  std::vector<std::uint32_t> firstRun(length, 0);
  for (std::size_t i = 0; i < length; ++i) {
    if (sjis::isLeadByteFromEnd(static_cast<unsigned char>(line[i]))) firstRun[i] = (i > 0 ? firstRun[i - 1] : 0) + 1;
  }
  while (length > limit) {
    std::uint32_t run = length >= 2 ? firstRun[length - 2] : 0;
    length -= run % 2 == 1 ? 2 : 1;
  }
  return length;
}

std::string displayable(std::string_view text) {
  std::string out(text);
  sjis::makeDisplayable(out);
  return out;
}

bool isHeaderLine(std::string_view line) {
  return line.size() >= 2 && sjis::charCode(line, 0) == 0x81A6;  // ※
}

bool Reader::wantsLine() const { return !done_ && (reading_.stoppedAt == 0 || readPastStop_); }

void Reader::take(std::string_view line, bool atEnd) {
  if (!wantsLine()) return;
  const bool present = !atEnd;
  if (present) ++lineNumber_;
  if (atEnd) endSeen_ = true;
  if (headerPossible_ && present && record_ == 1 && part_ == 1 && isHeaderLine(line)) {
    lastTaken_ = {Taken::Kind::Header, 0, 0};
    takeHeader(line);
    return;
  }
  headerPossible_ = false;
  lastTaken_ = {part_ <= 4 ? Taken::Kind::Part : Taken::Kind::Answer, record_, part_};
  if (part_ <= 4) {
    takePart(line, present);
  } else {
    takeAnswer(line, present);
  }
}

// A header line: field 2 is the title, field 4 the author; a field too long
// to be stored leaves the value from before.
void Reader::takeHeader(std::string_view line) {
  std::string rest(line.substr(2));
  for (int field = 1; field <= 4; ++field) {
    std::string text = displayable(takeToken(rest));
    if (field != 2 && field != 4) continue;
    std::string& target = field == 2 ? reading_.title : reading_.author;
    std::size_t limit = field == 2 ? kTitleLimit : kAuthorLimit;
    if (text.size() <= limit) {
      target = text;
      continue;
    }
    ++reading_.refusedFieldCount;
    if (reading_.refusedFields.size() < Reading::kListedFields)
      reading_.refusedFields.push_back({lineNumber_, field, std::move(text), target});
  }
}

void Reader::stop(LoadMessage code, int line) {
  if (reading_.stoppedAt != 0) return;
  reading_.stoppedAt = record_;
  reading_.messages.push_back({code, line});
}

void Reader::takePart(std::string_view line, bool present) {
  if (part_ == 1) reading_.records.emplace_back();
  RecordReading& record = reading_.records.back();
  PartLine& part = record.parts[static_cast<std::size_t>(part_ - 1)];
  part.line = present ? lineNumber_ : lineNumber_ + 1;
  part.present = present;
  part.read.assign(line);
  part.kept = keptLength(line, part_ == 1 ? kQuestionLimit : kChoiceLimit);
  if (present) ++record.linesPresent;
  const bool loading = reading_.stoppedAt == 0;
  if (loading) {
    if (part.kept < line.size()) reading_.messages.push_back({LoadMessage::LineTooLong, part.line});
    reading_.texts[static_cast<std::size_t>(record_ - 1)][static_cast<std::size_t>(part_ - 1)] =
        displayable(line.substr(0, part.kept));
  }
  ++part_;
  if (part_ <= 4) return;
  if (endSeen_) {
    // The file ends before the record's answer line: loading ends here.
    reading_.endedEarly = true;
    stop(LoadMessage::MissingRecords, record.parts[0].line);
    done_ = true;
  }
}

void Reader::takeAnswer(std::string_view line, bool present) {
  RecordReading& record = reading_.records.back();
  record.answer = readAnswer(line);
  record.answer.line = present ? lineNumber_ : lineNumber_ + 1;
  record.answer.present = present;
  record.complete = true;
  AnswerLine& answer = record.answer;
  if (answer.verdict == AnswerLine::Verdict::NotNumber) stop(LoadMessage::AnswerNotNumber, answer.line);
  if (answer.verdict == AnswerLine::Verdict::OutOfRange) stop(LoadMessage::AnswerOutOfRange, answer.line);
  if (answer.verdict == AnswerLine::Verdict::Ok) {
    // A question that ends in the closing bracket is never asked.
    const PartLine& question = record.parts[0];
    std::string stored = displayable(std::string_view(question.read).substr(0, question.kept));
    answer.neverAsked = answer.value != 0 && endsWithClosingBracket(stored);
    if (reading_.stoppedAt == 0 && !answer.neverAsked)
      reading_.answers[static_cast<std::size_t>(record_ - 1)] = static_cast<std::uint8_t>(answer.value);
  }
  if (!present) done_ = true;  // nothing more to read
  ++record_;
  part_ = 1;
  if (record_ > kRecords) done_ = true;
}

}  // namespace kesimo::collection

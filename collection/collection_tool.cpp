// Checking and converting question collections: the pure part of
// `vexc --check` and `vexc --convert` (bytes in, reports and bytes out).
#include "collection/collection_tool.h"

#include <array>
#include <cstdint>
#include <utility>

#include "collection/character_names.h"
#include "collection/settings_reading.h"
#include "text/text.h"
#include "text/text_lines.h"

namespace kesimo::collection {
namespace {

// The cast matters wherever plain char is signed: a byte such as 0xA4 would then compare as a
// negative number and miss range tests like b >= 0xA1.
unsigned char byteAt(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }


std::string hexByte(unsigned char b) { return "\\x" + ascii::hexDigits(b, 2); }

std::string hexBytes(std::string_view s) {
  std::string out;
  for (char c : s) out += hexByte(static_cast<unsigned char>(c));
  return out;
}

std::string number(std::size_t n) { return std::to_string(n); }
std::string number(int n) { return std::to_string(n); }

// Takes Shift-JIS and gives UTF-8, since the reports are UTF-8 text. Bytes that have no character
// come out in hex, so even a damaged line can be quoted.
std::string quoted(std::string_view sjisText) { return "\"" + showShiftJis(sjisText) + "\""; }

// ---- UTF-8

// Offset of the first byte that is not UTF-8, or npos.
std::size_t firstNonUtf8(std::string_view s) {
  // Only the returned length counts here: decode gives the number of leading bytes that are valid,
  // so a result short of the whole size is itself the offset of the first bad byte.
  std::u32string ignored;
  std::size_t valid = utf8::decode(s, ignored);
  return valid == s.size() ? std::string_view::npos : valid;
}

// A text of nothing but blanks (half-width or full-width), or none.
bool isBlankText(std::string_view sjis) {
  // The scan can compare raw bytes without splitting characters first: it steps over whole blanks
  // only and gives up at anything else, so i always stands at the start of a character. An empty
  // text never enters the loop and counts as blank.
  const std::string_view fullWidthBlank = "　"_sj;
  for (std::size_t i = 0; i < sjis.size();) {
    if (sjis[i] == ' ') {
      ++i;
    } else if (sjis.substr(i, fullWidthBlank.size()) == fullWidthBlank) {
      i += fullWidthBlank.size();
    } else {
      return false;
    }
  }
  return true;
}

// Covers the controls below the blank, DEL, and the C1 range 0x80 to 0x9F. The C1 part is what
// lets looksLikeUtf8 turn down Shift-JIS bytes that decode by chance.
bool isControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// The controls that turn the direction of the text after them: shown raw in
// a file name, they would make a report read otherwise than it is written.
bool isBidiControl(char32_t cp) {
  return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

// Offset of the first control byte of a Shift-JIS line, or npos (a trail
// byte is never one, so the bytes can be looked at one by one).
std::size_t firstControlByte(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i)
    if (sjis::isControlByte(byteAt(s, i))) return i;
  return std::string_view::npos;
}

// Shared by the checker's finding and the converter's refusal, so both give the same advice for
// the same character.
constexpr const char* kControlAdvice = "the game cannot show it; remove it, and write a blank for a tab";

std::string controlWhy() { return std::string("制御文字は問題集に入れられません (a control character: ") + kControlAdvice + ")"; }

// Characters an editor writes where Shift-JIS text has a near twin: the
// conversion writes the twin (the characters of the CP932 column).
char32_t shiftJisTwin(char32_t cp) {
  // Applied before the conversion, and the round trip in convertCharacter and convertLine is
  // compared with the twin, not with the character typed. That is why a wave dash is converted
  // rather than refused as changed. A character without a twin here passes through as it is.
  switch (cp) {
    case 0x301C: return 0xFF5E;  // WAVE DASH -> FULLWIDTH TILDE
    case 0x2212: return 0xFF0D;  // MINUS SIGN -> FULLWIDTH HYPHEN-MINUS
    case 0x2016: return 0x2225;  // DOUBLE VERTICAL LINE -> PARALLEL TO
    case 0x00A2: return 0xFFE0;  // CENT SIGN
    case 0x00A3: return 0xFFE1;  // POUND SIGN
    case 0x00AC: return 0xFFE2;  // NOT SIGN
    case 0x2014: return 0x2015;  // EM DASH -> HORIZONTAL BAR
    default: return cp;
  }
}

// ---- Shift-JIS structure

enum class ByteFault { None, LoneLead, BadTrail, NoCharacter };

// The offset is 0-based and has a meaning only when fault is not None; describeFault adds 1 to it
// for the reader.
struct ShiftJisFault {
  ByteFault fault = ByteFault::None;
  std::size_t offset = 0;
};

// The first place where the text is not well-formed Shift-JIS.
ShiftJisFault firstShiftJisFault(std::string_view s) {
  // Walks by whole characters, so a second byte is never judged as if it began a character. The
  // end is tested before the second byte is read, and a bad pair is reported at its first byte.
  for (std::size_t i = 0; i < s.size();) {
    unsigned char b = byteAt(s, i);
    if (sjis::isAsciiByte(b) || sjis::isHalfWidthKatakana(b)) {
      ++i;
    } else if (sjis::isLeadByte(b)) {
      if (i + 1 >= s.size()) return {ByteFault::LoneLead, i};
      if (!sjis::isTrailByte(byteAt(s, i + 1))) return {ByteFault::BadTrail, i};
      i += 2;
    } else {
      return {ByteFault::NoCharacter, i};
    }
  }
  return {};
}

// For offset 3 the text begins "byte 4: ". The BadTrail case may read the byte after the offset
// because that fault is given only when a second byte exists.
std::string describeFault(std::string_view s, const ShiftJisFault& f) {
  std::string where = "byte " + number(f.offset + 1) + ": ";
  switch (f.fault) {
    case ByteFault::LoneLead:
      return where + "first byte " + hexByte(byteAt(s, f.offset)) + " of a double-byte character without its second byte";
    case ByteFault::BadTrail:
      return where + hexBytes(s.substr(f.offset, 2)) + " is no character, " + hexByte(byteAt(s, f.offset + 1)) +
             " cannot be the second byte";
    case ByteFault::NoCharacter:
      return where + hexByte(byteAt(s, f.offset)) + " is no Shift-JIS character";
    case ByteFault::None:
      break;
  }
  return where;
}

// Offset of the first well-formed character that CP932 leaves unassigned,
// or npos. The text must be well-formed.
std::size_t firstUnassigned(std::string_view s) {
  // The whole text is tried in one conversion first, and only when that fails is it converted
  // character by character to find the place. The converted text itself is thrown away; only
  // success or failure is used.
  std::string ignored;
  if (sjis::toUtf8(s, ignored)) return std::string_view::npos;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t length = (sjis::isLeadByte(byteAt(s, i)) && i + 1 < s.size()) ? 2 : 1;
    if (!sjis::toUtf8(s.substr(i, length), ignored)) return i;
    i += length;
  }
  return std::string_view::npos;
}

// ---- The checker

std::string recordPart(int record, int k) {
  // Parts count from 1 with the question first, so part 2 is reported as choice 1 and part 4 as
  // choice 3.
  if (k == 1) return "record " + number(record) + " question";
  return "record " + number(record) + " choice " + number(k - 1);
}

// For record 7 this gives "steps 7-25 ask nothing". Record 25 has its own wording, since a range
// of one step would read oddly.
std::string stepsFrom(int record) {
  if (record >= kRecords) return "step 25 asks nothing";
  return "steps " + number(record) + "-25 ask nothing";
}

// The checker reads the file's lines through the game's own reading of a
// collection and adds its findings, with their line numbers, on top: what
// the bytes of each line are, and what the reading did with them.
class Checker {
 public:
  // The true makes the reader want lines past the record at which the game stops, so later records
  // still get findings. The view bytes_ serves only the encoding tests; the lines come from
  // source_, which is read once from front to back.
  explicit Checker(std::string_view bytes) : bytes_(bytes), source_(bytes), reader_(true) {}

  // The encoding tests come before any line is taken, because text in another encoding would yield
  // a flood of findings that all have one cause. A file that passes more than one test is reported
  // for the first. The result is moved out at the end, so a Checker can run only once.
  CheckResult run() {
    if (looksLikeUtf16(bytes_)) {
      return notShiftJis(Issue::Utf16File,
                         "このファイルは UTF-16 です (the file is UTF-16 text, but the game reads Shift-JIS): "
                         "UTF-8 で保存し直して vexc --convert IN OUT で変換してください "
                         "(save it as UTF-8, then convert it with: vexc --convert IN OUT)");
    }
    if (looksLikeEucJp(bytes_)) {
      return notShiftJis(Issue::EucJpFile,
                         "このファイルは EUC-JP です (the file is EUC-JP text, but the game reads Shift-JIS): "
                         "vexc --convert IN OUT で変換してください (convert it with: vexc --convert IN OUT)");
    }
    if (looksLikeUtf8(bytes_)) {
      return notShiftJis(Issue::Utf8File,
                         "このファイルは UTF-8 です (the file is UTF-8 text, but the game reads Shift-JIS): "
                         "vexc --convert IN OUT で変換してください (convert it with: vexc --convert IN OUT)");
    }
    readRecords();
    return std::move(result_);
  }

 private:
  // A file that is some other text than Shift-JIS: only that is reported.
  CheckResult notShiftJis(Issue issue, std::string text) {
    add(issue, Severity::Error, 0, std::move(text));
    result_.checked = false;
    return std::move(result_);
  }

  // The counts go on after the list is full, so errors + notes may exceed the size of problems.
  // formatCheck relies on that difference for its "more not shown" line, so a finding must be
  // counted even when it isn't stored.
  void add(Issue issue, Severity severity, int line, std::string text) {
    if (severity == Severity::Error) {
      ++result_.errors;
    } else {
      ++result_.notes;
    }
    if (result_.problems.size() < CheckResult::kListedProblems)
      result_.problems.push_back({issue, severity, line, std::move(text)});
  }

  // Takes the next line and looks at its bytes.
  TextLine read() {
    // A read past the end comes back unexamined, since there are no bytes to judge. Length is
    // measured on the whole line, everything else on the kept part, which is what the game gets to
    // see.
    TextLine line = source_.next();
    if (!line.present) return line;
    if (line.whole.size() > kLineLimit) {
      add(Issue::LineOver1024, Severity::Error, line.number,
          "一行が長すぎます (the line is " + number(line.whole.size()) + " bytes; the game reads at most " +
              number(kLineLimit) + " bytes of a line)");
    }
    // Only the first control byte of a line is reported, which keeps a line full of them to one
    // finding. This test and the structure test below are independent, so one line can give a
    // finding from each.
    std::size_t control = firstControlByte(line.kept);
    if (control != std::string_view::npos) {
      add(Issue::ControlCharacter, Severity::Error, line.number,
          "制御文字があります (control character " + hexByte(byteAt(line.kept, control)) + " at byte " +
              number(control + 1) + ": " + kControlAdvice + "): " +
              quoted(line.kept));
    }
    ShiftJisFault fault = firstShiftJisFault(line.kept);
    if (fault.fault != ByteFault::None) {
      add(Issue::InvalidShiftJis, Severity::Error, line.number,
          "Shift-JIS として正しくないバイトがあります (invalid Shift-JIS at " + describeFault(line.kept, fault) +
              "): " + quoted(line.kept));
    } else {
      // Looked for only in a well-formed line, as firstUnassigned requires. It is a note, not an
      // error, because the text keeps its structure and the game can still read on.
      std::size_t at = firstUnassigned(line.kept);
      if (at != std::string_view::npos) {
        add(Issue::UnassignedCode, Severity::Note, line.number,
            "Shift-JIS (CP932) にない文字です (character " + hexBytes(line.kept.substr(at, 2)) + " at byte " +
                number(at + 1) + " is not assigned in CP932; the game shows a stand-in): " + quoted(line.kept));
      }
    }
    return line;
  }

  void readRecords() {
    // A reference to the reader's live reading: its counts and lists change with each take below,
    // and the finding methods look at the state just after the line was taken.
    const Reading& reading = reader_.reading();
    while (reader_.wantsLine()) {
      // One header line can refuse two fields, the title and the author. Remembering the count
      // from before the line lets the loop below report exactly those the line added, by their
      // index.
      int refusedBefore = reading.refusedFieldCount;
      TextLine line = read();
      // The reader gets the kept part, not the whole line, so the findings describe what the game
      // would load. Each line must be taken before its findings are made, because they read what
      // take has just stored.
      reader_.take(line.kept, !line.present);
      Reader::Taken taken = reader_.lastTaken();
      if (taken.kind == Reader::Taken::Kind::Header) {
        for (int i = refusedBefore; i < reading.refusedFieldCount; ++i) headerFieldTooLong(i);
      } else if (taken.kind == Reader::Taken::Kind::Part) {
        partFindings(taken.record, taken.part);
      } else if (taken.kind == Reader::Taken::Kind::Answer) {
        answerFindings(taken.record);
      }
    }
    // Copied only after the last line, when the reading is final. If loading stopped at record 7,
    // the texts of 1 to 7 are there, the answer of 7 is 0, and the records after it are empty with
    // answer 0, even though the reader looked at them.
    for (int q = 1; q <= kRecords; ++q) {
      LoadedRecord& record = result_.records[static_cast<std::size_t>(q - 1)];
      for (std::size_t k = 0; k < 4; ++k) record.lines[k] = reading.texts[static_cast<std::size_t>(q - 1)][k];
      record.answer = reading.answers[static_cast<std::size_t>(q - 1)];
    }
    result_.title = reading.title;
    result_.author = reading.author;
    for (const Message& m : reading.messages) result_.loadMessages.push_back(static_cast<int>(m.code));
    // With all 25 answer lines present, the reader stopped because it was full, not because the
    // file ended, so source_ may still hold lines. The call uses them up and so has to follow the
    // loop.
    if (result_.completeRecords == kRecords) noteLinesAfterLastRecord();
    noQuestions();
  }

  void headerFieldTooLong(int index) {
    const Reading& reading = reader_.reading();
    // Refused fields are stored in order until the list is full, so an index below its size names
    // the right field. Beyond it there is no text to show, but the error still has to be counted
    // or the totals would be too low.
    if (static_cast<std::size_t>(index) >= reading.refusedFields.size()) {
      ++result_.errors;  // counted, beyond the fields the reading lists
      return;
    }
    const HeaderField& f = reading.refusedFields[static_cast<std::size_t>(index)];
    const bool title = f.field == 2;
    const char* name = title ? "title" : "author";
    // A refused field doesn't clear the value. With several header lines, an earlier title that
    // did fit stays, and the report shows which one the game will use.
    std::string keeps = f.stays.empty() ? std::string("stays empty") : "stays " + quoted(f.stays);
    add(title ? Issue::TitleTooLong : Issue::AuthorTooLong, Severity::Error, f.line,
        std::string(title ? "題名が長すぎます" : "作者名が長すぎます") + " (" + name + " " + quoted(f.text) + " is " +
            number(f.text.size()) + " bytes, at most " + number(title ? kTitleLimit : kAuthorLimit) +
            " can be stored; the " + name + " " + keeps + ")");
  }

  void partFindings(int q, int k) {
    // The last record is the one being read: the reader appends it when it takes part 1, and
    // nothing is appended before part 4 and the answer line are through.
    const RecordReading& record = reader_.reading().records.back();
    const PartLine& part = record.parts[static_cast<std::size_t>(k - 1)];
    if (part.present && isHeaderLine(part.read)) {
      add(Issue::HeaderMarkInRecord, Severity::Note, part.line,
          "「※」で始まる行ですが見出し行ではありません (a line beginning with ※ is a header line only at the "
          "start of the file; here it is the " +
              recordPart(q, k) + ")");
    }
    // Compares the line as read with what fits the limit. The cut is made at a character boundary,
    // so the kept part can be a byte shorter than the limit: a question of 32 double-byte
    // characters, 64 bytes, keeps 62, but one ASCII letter in front of them leaves 61.
    if (part.kept < part.read.size()) {
      std::size_t limit = k == 1 ? kQuestionLimit : kChoiceLimit;
      std::string_view text = part.read;
      add(Issue::LineTooLong, Severity::Error, part.line,
          std::string(k == 1 ? "問題の行が長すぎます" : "選択肢の行が長すぎます") + " (" + recordPart(q, k) +
              " is " + number(text.size()) + " bytes, the limit is " + number(limit) + "): 残る部分 kept " +
              quoted(text.substr(0, part.kept)) + " (" + number(part.kept) + " bytes), 切れる部分 cut off " +
              quoted(text.substr(part.kept)));
    }
    // Reported once, at the fourth part. Lines read past the end still pass through as parts 1 to
    // 4, and only after the last of them does the reader set endedEarly, so a file that ends early
    // gives one finding and not one for each missing line.
    if (k == 4 && reader_.reading().endedEarly && !reader_.wantsLine()) missingRecords(q, record);
  }

  void missingRecords(int q, const RecordReading& record) {
    int linesPresent = record.linesPresent;
    // If the file ends after the second line of record 3, parts 3 and 4 are read past the end and
    // linesPresent is 2. The text then says "inside record 3, which has only 2 of its 5 lines",
    // followed by "2 complete records of 25; steps 3-25 ask nothing".
    std::string where = linesPresent == 0 ? "the file ends before record " + number(q)
                                          : "the file ends inside record " + number(q) + ", which has only " +
                                                number(linesPresent) + " of its 5 lines";
    std::string found = q == 1   ? std::string("no complete record")
                        : q == 2 ? std::string("1 complete record of 25")
                                 : number(q - 1) + " complete records of 25";
    // Once the game has stopped at an earlier answer, that is where its
    // questions end; otherwise they end here.
    if (reader_.reading().stoppedAt == q) found += q == 1 ? "; no step asks a question" : "; " + stepsFrom(q);
    add(Issue::MissingRecords, Severity::Error, record.parts[0].line,
        "問題集の問題が足りません (" + where + ": " + found + ")");
  }

  void answerFindings(int q) {
    const Reading& reading = reader_.reading();
    const RecordReading& record = reading.records.back();
    const AnswerLine& answer = record.answer;
    // The reader keeps only the first stop, so this is true for at most one record. Later records
    // with bad answers get their findings without the claim that loading stops there.
    const bool stopsHere = reading.stoppedAt == q;
    if (!answer.present) {
      add(Issue::AnswerMissing, Severity::Error, answer.line,
          "答の行がありません (record " + number(q) + " has no answer line: the file ends after its last choice" +
              (stopsHere ? "; " + stepsFrom(q) : std::string()) + ")");
      return;
    }
    // Set for any answer line that is present, even one that is no valid number. Because an absent
    // answer line ends the reading, the records before it are without gaps and q is also their
    // count.
    result_.completeRecords = q;
    // The lines of a step that asks nothing (answer 0) are never shown and
    // may be empty; those of any other are a question and its choices.
    if (answer.verdict != AnswerLine::Verdict::Ok || answer.value != 0) {
      for (std::size_t k = 0; k < record.parts.size(); ++k) {
        const PartLine& part = record.parts[k];
        if (part.present && part.read.empty()) blankLine(q, static_cast<int>(k + 1), part);
      }
      sameChoices(q, record);
    }
    if (answer.verdict != AnswerLine::Verdict::Ok) {
      // A blank line between records moves every line after it by one: the
      // blank line is what to point at, not the answer line it leads to.
      if (!blankLines(record)) {
        if (answer.verdict == AnswerLine::Verdict::NotNumber) {
          add(Issue::AnswerNotNumber, Severity::Error, answer.line,
              "答の行が数字ではありません (record " + number(q) +
                  ": answer line is not a number 0-3; write the digit alone, without blanks or signs): " +
                  quoted(answer.read));
        } else {
          add(Issue::AnswerOutOfRange, Severity::Error, answer.line,
              "答の数字が範囲外です (record " + number(q) +
                  ": the answer is 0 for no question or 1-3 for the right choice): " + quoted(answer.read));
        }
      }
      // Stands outside the test for blank lines on purpose: the game stops here whatever moved the
      // lines, and the author should learn this even when the answer error was left out.
      if (stopsHere) {
        add(Issue::LoadingStops, Severity::Note, answer.line,
            "ゲームはここで読み込みをやめます (the game stops loading at record " + number(q) + ": " +
                stepsFrom(q) + "; the records after it are checked all the same)");
      }
    }
    // The reader leaves the stored answer of such a record at 0, so its choices are never shown
    // and blankChoices is skipped. A record with answer 0 takes neither branch.
    if (answer.neverAsked) {
      add(Issue::NeverAsked, Severity::Note, record.parts[0].line,
          "問題が「〕」で終わるので出題されません (record " + number(q) +
              "'s question ends in 〕, so it is never asked)");
    } else if (answer.verdict == AnswerLine::Verdict::Ok && answer.value >= 1) {
      blankChoices(q, record, answer.value);
    }
  }

  // A question asked shows itself and its three choices: a blank question,
  // all choices blank or the right one leave the player nothing to answer;
  // another blank choice is noted.
  void blankChoices(int q, const RecordReading& record, int right) {
    // These views point into the record held by the reader, so no further line may be taken while
    // they are in use.
    std::array<std::string_view, 4> texts;
    for (std::size_t k = 0; k < 4; ++k) texts[k] = record.parts[k].read;
    // An empty line is already pointed at as one (blankLine); what is said
    // here is a line of blanks only, and three blank choices however blank.
    auto blankOnly = [&](std::size_t k) { return !texts[k].empty() && isBlankText(texts[k]); };
    if (blankOnly(0)) {
      add(Issue::BlankChoices, Severity::Error, record.parts[0].line,
          "問題が空です (record " + number(q) + " has a right choice but a blank question)");
    }
    int blank = 0;
    // Counts empty choices as well as those of blanks only, unlike blankOnly. With choices " ", ""
    // and "A" and right choice 1, blank is 2: the right choice gives an error, and choice 2 gives
    // nothing here because blankLine has named it.
    for (std::size_t k = 1; k < 4; ++k) blank += isBlankText(texts[k]) ? 1 : 0;
    if (blank == 0) return;
    const PartLine& rightPart = record.parts[static_cast<std::size_t>(right)];
    if (blank == 3) {
      add(Issue::BlankChoices, Severity::Error, record.parts[1].line,
          "選択肢がすべて空です (record " + number(q) + " asks its question with three blank choices)");
    } else if (blankOnly(static_cast<std::size_t>(right))) {
      add(Issue::BlankChoices, Severity::Error, rightPart.line,
          "正解の選択肢が空です (record " + number(q) + ": the right choice, " + number(right) + ", is blank)");
    }
    // The test blank < 3 doesn't change during the loop; it keeps the notes away when the error
    // for three blank choices has already covered them.
    for (std::size_t k = 1; k < 4 && blank < 3; ++k) {
      if (static_cast<int>(k) == right || !blankOnly(k)) continue;
      add(Issue::BlankChoices, Severity::Note, record.parts[k].line,
          "空の選択肢があります (record " + number(q) + ": choice " + number(static_cast<int>(k)) + " is blank)");
    }
  }

  void noQuestions() {
    // A file at which the game stops loading is said so already.
    if (result_.completeRecords < kRecords || reader_.reading().stoppedAt != 0 || result_.questionsAsked() > 0) return;
    add(Issue::NoQuestions, Severity::Error, 0,
        "問題がひとつもありません (no record has a right choice 1-3: the game would ask nothing)");
  }

  // Whether the record has an empty line where a question or a choice is read.
  static bool blankLines(const RecordReading& record) {
    // A line read past the end also has an empty text; present is what tells a real blank line
    // from a missing one.
    for (const PartLine& part : record.parts)
      if (part.present && part.read.empty()) return true;
    return false;
  }

  // An empty line read as a question or a choice: a blank line between
  // records (every line after it is then read one line later), or an empty
  // question, which the game would ask with nothing to read.
  void blankLine(int q, int k, const PartLine& part) {
    add(Issue::BlankLine, Severity::Error, part.line,
        std::string(k == 1 ? "空の行があります。問題が空になります" : "空の行があります。選択肢が空になります") +
            " (line " + number(part.line) + " is empty; records have no blank lines between them, and an empty question or choice needs at least a "
            "blank character; here it is read as the " + recordPart(q, k) + ")");
  }

  // Two choices that read the same: the player cannot tell them apart.
  void sameChoices(int q, const RecordReading& record) {
    // Stops at the first match, so three equal choices give two notes, 1 with 2 and 1 with 3, and
    // not a third for 2 with 3. The lines are compared as read, before any cut to the limit.
    for (std::size_t k = 2; k <= 3; ++k) {
      const PartLine& later = record.parts[k];
      for (std::size_t first = 1; first < k; ++first) {
        const PartLine& earlier = record.parts[first];
        if (!later.present || later.read.empty() || later.read != earlier.read) continue;
        add(Issue::SameChoices, Severity::Note, later.line,
            "選択肢 " + number(first) + " と " + number(k) + " が同じです (record " + number(q) + ": choices " +
                number(first) + " and " + number(k) + " are the same, " + quoted(later.read) + ")");
        break;
      }
    }
  }

  void noteLinesAfterLastRecord() {
    int first = 0;
    int last = 0;
    for (TextLine line = source_.next(); line.present; line = source_.next()) {
      if (line.kept.empty()) continue;
      if (!first) first = line.number;
      last = line.number;
    }
    if (!first) return;
    std::string lines = first == last ? "line " + number(first) : "lines " + number(first) + "-" + number(last);
    add(Issue::LinesAfterLastRecord, Severity::Note, first,
        "25 問目のあとの行は読まれません (" + lines + " after record 25 " + (first == last ? "is" : "are") +
            " not read)");
  }

  // A view, not a copy: the caller's bytes have to stay alive until run has returned.
  std::string_view bytes_;
  TextLines source_;
  Reader reader_;
  CheckResult result_;
};

// ---- The converter

struct Converter {
  // While a conversion runs, bytes may hold lines with characters left out. Only the end of run
  // decides whether they are handed over, so nothing should use them before that.
  ConvertResult result;

  // The count, not the list, decides whether the conversion succeeded, so a refusal counts even
  // when the list is full.
  void refuse(int line, std::string text) {
    ++result.refusalCount;
    if (result.refusals.size() < ConvertResult::kListedRefusals) result.refusals.push_back({line, std::move(text)});
  }

  // The lines of a text as the programs read them (text/text_lines.h), whole.
  static std::vector<std::string_view> splitLines(std::string_view text) {
    // The whole of each line is used, not the part cut at the read limit, so converting never
    // shortens a line; the checker is the one to report its length. The result holds views only,
    // so text has to outlive it.
    std::vector<std::string_view> lines;
    TextLines source(text);
    for (TextLine line = source.next(); line.present; line = source.next()) lines.push_back(line.whole);
    return lines;
  }

  // A character that shows nothing by its name, any other as itself.
  static std::string showCodePoint(char32_t cp) {
    std::string name = invisibleCharacterName(cp);
    if (!name.empty()) return name;
    return "\"" + utf8::encode(cp) + "\" (U+" + ascii::hexDigits(static_cast<std::uint32_t>(cp), 4) + ")";
  }

  void convertUtf8Line(std::string_view line, int lineNumber, std::string& out) {
    LineConversion converted = convertLine(line);
    out += converted.bytes;
    for (const LineConversion::Refused& r : converted.refused) {
      // A control character is named first, as it would be refused even if Shift-JIS had a code
      // for it. After that, an empty turnsInto means there was no converted character to show, and
      // a filled one is what the round trip gave back instead.
      std::string why = isControlCharacter(r.character) ? controlWhy()
                        : r.turnsInto.empty()
                            ? "Shift-JIS にない文字です (this character has no Shift-JIS form)"
                            : "Shift-JIS では別の文字になります (in Shift-JIS it would become \"" +
                                  showHostText(r.turnsInto) + "\")";
      refuse(lineNumber, "文字 " + showCodePoint(r.character) + ": " + why);
    }
  }

  void fromUtf8(std::string_view text) {
    result.from = SourceEncoding::Utf8;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<std::string_view> lines = splitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      convertUtf8Line(lines[i], static_cast<int>(i + 1), result.bytes);
      // Each line ends in CR LF in the output, whatever ended it in the source, and so does a last
      // line that had no line end at all.
      result.bytes += "\r\n";
    }
    result.lines = static_cast<int>(lines.size());
  }

  void fromEucJp(std::string_view text) {
    result.from = SourceEncoding::EucJp;
    std::vector<std::string_view> lines = splitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string converted;
      // The call gives npos when the line converted, otherwise the offset of the byte it failed
      // at. Up to three bytes are shown from there, the longest an EUC-JP character can be.
      std::size_t bad = sjis::fromEucJp(lines[i], converted);
      if (bad != std::string_view::npos) {
        refuse(static_cast<int>(i + 1), "Shift-JIS にない EUC-JP の文字です (byte " + number(bad + 1) + ": " +
                                            hexBytes(lines[i].substr(bad, 3)) +
                                            " is no EUC-JP character that Shift-JIS has)");
        // Leaving the line out of bytes does no harm, since the refusal just made causes run to
        // clear them all. Going on lets one run report the bad lines further down.
        continue;
      }
      result.bytes += converted;
      result.bytes += "\r\n";
    }
    result.lines = static_cast<int>(lines.size());
  }

  void fromShiftJis(std::string_view text) {
    result.from = SourceEncoding::ShiftJis;
    std::vector<std::string_view> lines = splitLines(text);
    // The characters are copied byte for byte; only the line ends change. The caller must have
    // made sure that the text is well-formed.
    for (std::size_t i = 0; i < lines.size(); ++i) {
      for (std::size_t at = firstControlByte(lines[i]); at != std::string_view::npos;) {
        refuse(static_cast<int>(i + 1), "文字 " + showCodePoint(byteAt(lines[i], at)) + ": " + controlWhy());
        // The search runs on the rest of the line, so its result has to be moved back: with a
        // control byte at 4 the rest begins at 5, and a hit at 2 in it is offset 7 of the line.
        std::size_t next = firstControlByte(lines[i].substr(at + 1));
        at = next == std::string_view::npos ? next : at + 1 + next;
      }
      result.bytes += lines[i];
      result.bytes += "\r\n";
    }
    result.lines = static_cast<int>(lines.size());
  }

  // Line number of the byte at offset.
  static int lineOf(std::string_view text, std::size_t offset) {
    int line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i)
      if (text[i] == '\n') ++line;
    return line;
  }

  // Neither UTF-8 nor Shift-JIS: says where each reading fails.
  void refuseUnknown(std::string_view text) {
    // The text must contain a byte that is not UTF-8. With a valid text the offset would be npos
    // and the byte shown below would lie outside it; both calls in run come after that test.
    std::size_t badUtf8 = firstNonUtf8(text);
    std::string detail = "not UTF-8 (line " + number(lineOf(text, badUtf8)) +
                         ": byte " + hexByte(byteAt(text, badUtf8)) + ")";
    std::vector<std::string_view> lines = splitLines(text);
    // Names only the first faulty line. A text that begins with the UTF-8 mark may have no
    // Shift-JIS fault, and then the message speaks of UTF-8 alone.
    for (std::size_t i = 0; i < lines.size(); ++i) {
      ShiftJisFault fault = firstShiftJisFault(lines[i]);
      if (fault.fault == ByteFault::None) continue;
      detail += " and not Shift-JIS (line " + number(i + 1) + ", " + describeFault(lines[i], fault) + ")";
      break;
    }
    refuse(0, "UTF-8 でも Shift-JIS でもありません (the text is " + detail + ")");
  }

  void run(std::string_view text) {
    if (looksLikeUtf16(text)) {
      refuse(0, "このファイルは UTF-16 です (the text is UTF-16): UTF-8 で保存し直してください (save it as UTF-8)");
    } else if (text.substr(0, 3) == "\xEF\xBB\xBF") {
      // The mark declares the text to be UTF-8, so a bad byte after it is reported instead of
      // trying the other encodings.
      if (firstNonUtf8(text) != std::string_view::npos) {
        refuseUnknown(text);
      } else {
        fromUtf8(text);
      }
    } else if (firstNonUtf8(text) == std::string_view::npos) {
      // Plain ASCII reads the same either way; Shift-JIS that happens to be
      // well-formed UTF-8 but reads as control characters stays Shift-JIS.
      if (looksLikeUtf8(text) || firstShiftJisFault(text).fault != ByteFault::None) {
        fromUtf8(text);
      } else {
        fromShiftJis(text);
      }
    } else if (looksLikeEucJp(text)) {
      fromEucJp(text);
    } else {
      bool wellFormed = true;
      for (std::string_view line : splitLines(text))
        if (firstShiftJisFault(line).fault != ByteFault::None) wellFormed = false;
      if (wellFormed) {
        fromShiftJis(text);
      } else {
        refuseUnknown(text);
      }
    }
    // All or nothing: one refusal anywhere empties the output, so no caller can write a file with
    // characters missing. The refusals and the encoding found stay in the result.
    result.ok = result.refusalCount == 0;
    if (!result.ok) {
      result.bytes.clear();
      result.lines = 0;
    }
  }
};

// Converts one UTF-8 character; false when Shift-JIS has no exact form.
bool convertCharacter(char32_t cp, std::string& out, std::string& turnsInto) {
  // A successful fromUtf8 isn't enough, because a conversion may choose a similar character.
  // Reading the bytes back and comparing catches that, and the character read back goes to the
  // caller for the message. On failure out is left untouched.
  std::string wanted = utf8::encode(shiftJisTwin(cp));
  std::string bytes;
  std::string back;
  if (!sjis::fromUtf8(wanted, bytes)) return false;
  if (!sjis::toUtf8(bytes, back) || back != wanted) {
    turnsInto = back;
    return false;
  }
  out += bytes;
  return true;
}

}  // namespace

LineConversion convertLine(std::string_view utf8Line, std::string_view standIn) {
  LineConversion result;
  std::u32string codePoints;
  // Decoding stops at the first malformed byte, so codePoints holds only what stands before it and
  // valid is the length of that part.
  std::size_t valid = utf8::decode(utf8Line, codePoints);
  std::u32string twins;
  for (char32_t cp : codePoints) twins += shiftJisTwin(cp);
  std::string wanted;
  // Most lines convert whole; only a line that does not is gone through
  // character by character to name what cannot be held.
  std::string back;
  bool controls = false;
  // Controls need a test of their own: one that Shift-JIS can hold would survive the round trip
  // and slip through the quick path.
  for (char32_t cp : codePoints) controls = controls || isControlCharacter(cp);
  if (!controls && valid == utf8Line.size() && utf8::encodeAll(twins, wanted) &&
      sjis::fromUtf8(wanted, result.bytes) && sjis::toUtf8(result.bytes, back) && back == wanted) {
    return result;
  }
  // The attempt on the whole line may have left converted bytes behind, which the character loop
  // would otherwise append to.
  result.bytes.clear();
  std::size_t offset = 0;
  for (char32_t cp : codePoints) {
    std::string turnsInto;
    if (isControlCharacter(cp) || !convertCharacter(cp, result.bytes, turnsInto)) {
      // Records the character as typed, not its twin, with its byte offset in the UTF-8 line. In
      // "aあx" the offsets are 0, 1 and 4, because あ takes three bytes.
      result.refused.push_back({cp, offset, turnsInto});
      result.bytes += standIn;
    }
    offset += utf8::encode(cp).size();
  }
  // Everything from the first malformed byte on becomes a single refusal, shown as U+FFFD, and a
  // single standIn. Valid characters after that byte are not converted.
  if (valid != utf8Line.size()) {
    result.refused.push_back({0xFFFD, valid, {}});
    result.bytes += standIn;
  }
  return result;
}

bool isControlCharacter(char32_t cp) { return isControl(cp); }

// Counts the answers as the game holds them, so a question that is never asked or lies beyond the
// point where loading stopped is not included.
int CheckResult::questionsAsked() const {
  int asked = 0;
  for (const LoadedRecord& record : records)
    if (record.answer >= 1 && record.answer <= 3) ++asked;
  return asked;
}

// Judges by the byte order mark alone, in either byte order. A text shorter than two bytes just
// compares unequal, since substr shortens the piece it returns.
bool looksLikeUtf16(std::string_view bytes) {
  return bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF";
}

std::string_view encodingName(SourceEncoding encoding) {
  switch (encoding) {
    case SourceEncoding::Utf8: return "UTF-8";
    case SourceEncoding::ShiftJis: return "Shift-JIS";
    case SourceEncoding::EucJp: return "EUC-JP";
  }
  return "UTF-8";
}

bool looksLikeEucJp(std::string_view bytes) {
  // Gives 0 past the end. As 0 is no valid second byte, a character cut off at the end of the text
  // fails the tests below without a separate length check.
  auto at = [&](std::size_t i) { return i < bytes.size() ? byteAt(bytes, i) : 0; };
  auto pairByte = [](unsigned char b) { return b >= 0xA1 && b <= 0xFE; };
  // Only a pair from the main set counts as evidence; ASCII, or the forms introduced by 0x8E and
  // 0x8F alone, leave this false. The bytes A4 A2 give true, while 82 A0 fails at once, as 82
  // cannot begin anything here.
  bool doubleByte = false;
  for (std::size_t i = 0; i < bytes.size();) {
    unsigned char b = at(i);
    if (b < 0x80) {
      ++i;
    } else if (b == 0x8E && at(i + 1) >= 0xA1 && at(i + 1) <= 0xDF) {
      i += 2;
    } else if (b == 0x8F && pairByte(at(i + 1)) && pairByte(at(i + 2))) {
      i += 3;  // the supplementary set: EUC-JP all the same
    } else if (pairByte(b) && pairByte(at(i + 1))) {
      doubleByte = true;
      i += 2;
    } else {
      return false;
    }
  }
  return doubleByte;
}

bool looksLikeUtf8(std::string_view bytes) {
  // The mark settles the question without looking at the rest, so the converter checks for itself
  // that a marked text really decodes.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return true;
  std::u32string codePoints;
  if (utf8::decode(bytes, codePoints) != bytes.size()) return false;
  bool multiByte = false;
  for (char32_t cp : codePoints) {
    if (cp < 0x80) continue;
    multiByte = true;
    // Shift-JIS bytes that pass for UTF-8 by chance read as C1 controls.
    if (isControl(cp)) return false;
  }
  // False for plain ASCII, which is the same in Shift-JIS, so the checker goes on to read such a
  // file as it is.
  return multiByte;
}

std::string showShiftJis(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char b = byteAt(s, i);
    if (sjis::isControlByte(b)) {
      out += hexByte(b);
      ++i;
      continue;
    }
    if (sjis::isAsciiByte(b)) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    // Stays 0 when no well-formed character starts here. Then one byte alone is written in hex and
    // the walk goes on with the next, so a stray first byte doesn't swallow the character after
    // it. An unassigned pair keeps length 2 and shows both bytes.
    std::size_t length = 0;
    if (sjis::isHalfWidthKatakana(b)) {
      length = 1;
    } else if (sjis::isLeadByte(b) && i + 1 < s.size() && sjis::isTrailByte(byteAt(s, i + 1))) {
      length = 2;
    }
    std::string utf8;
    if (length > 0 && sjis::toUtf8(s.substr(i, length), utf8)) {
      out += utf8;
    } else {
      if (length == 0) length = 1;
      out += hexBytes(s.substr(i, length));
    }
    i += length;
  }
  return out;
}

std::string showHostText(std::string_view s) {
  std::string out;
  char32_t cp;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t length = utf8::sequenceAt(s, i, cp);
    // The length has to be tested first: when no valid sequence starts here, cp may not have been
    // set. A direction control such as U+202E is valid UTF-8 and is still written as the hex of
    // its three bytes.
    if (length == 0 || isControl(cp) || isBidiControl(cp)) {
      if (length == 0) length = 1;
      out += hexBytes(s.substr(i, length));
    } else {
      out += s.substr(i, length);
    }
    i += length;
  }
  return out;
}

CheckResult checkCollection(std::string_view bytes) { return Checker(bytes).run(); }

SettingsCheck checkSettingsFile(std::string_view bytes) {
  SettingsCheck check;
  // The settings file goes through the same conversion as a collection, so it may come in the same
  // encodings. Its refusals become the findings, and the slots aren't looked at, because there are
  // no converted bytes to measure.
  ConvertResult converted = convertCollection(bytes);
  if (!converted.ok) {
    check.findings = std::move(converted.refusals);
    return check;
  }
  TextLines source(converted.bytes);
  for (int n = 1; n <= settings::kLines; ++n) {
    const TextLine line = source.next();
    if (!line.present) {
      check.findings.push_back(
          {n, "KESMO.CFG は " + number(settings::kLines) + " 行です。この ファイルは " + number(n - 1) +
                  " 行で おわっています (KESMO.CFG has " + number(settings::kLines) +
                  " lines: 4 header lines, then a mark and a message for each of the 7 slots; this file ends after line " +
                  number(n - 1) + ")"});
      break;
    }
    const settings::LineRole role = settings::roleOfLine(n);
    if (role.kind != settings::LineRole::Kind::Mark && role.kind != settings::LineRole::Kind::Message) continue;
    // The limit is compared with the text that slotText takes from the line, in Shift-JIS bytes,
    // so a full-width character counts as 2.
    const std::string text = settings::slotText(line.kept);
    if (text.size() <= role.limit) continue;
    const bool mark = role.kind == settings::LineRole::Kind::Mark;
    check.findings.push_back(
        {n, std::string(mark ? "マーク" : "メッセージ") + " " + quoted(line.kept) + " は ながすぎます (" +
                number(text.size()) + " バイト、" + (mark ? "全角１文字 = 2" : "全角１５文字 = 30") +
                " バイトまで) (" + (mark ? "mark " : "message ") + number(role.slot) + " is " + number(text.size()) +
                " bytes; it holds at most " + number(role.limit) + ")"});
  }
  check.ok = check.findings.empty();
  // The bytes are handed over only without findings, so a caller that has them has a file in which
  // each slot fits.
  if (check.ok) check.bytes = std::move(converted.bytes);
  return check;
}

std::string formatCheck(std::string_view fileName, const CheckResult& result) {
  // The name begins each line of the report, so controls and direction marks in it are turned into
  // hex before anything is printed.
  std::string name = showHostText(fileName);
  std::string out;
  for (const Problem& p : result.problems) {
    out += name;
    out += p.line > 0 ? ":" + number(p.line) + ": " : std::string(": ");
    if (p.severity == Severity::Note) out += "注意 (note): ";
    out += p.text;
    out += '\n';
  }
  // The counts include findings that were not stored. With 5 counted and 3 listed, the line below
  // reports 2 more.
  std::size_t total = static_cast<std::size_t>(result.errors + result.notes);
  if (total > result.problems.size()) {
    out += name + ": ほかに " + number(total - result.problems.size()) + " 件あります (" +
           number(total - result.problems.size()) + " more not shown)\n";
  }
  out += name + ": ";
  if (!result.checked) {
    out += "Shift-JIS のテキストではないので確かめていません (not checked: the file is not Shift-JIS text)\n";
    return out;
  }
  // The title and author are stored in Shift-JIS and have to be turned into UTF-8 before they join
  // the rest of the report.
  std::string title = showShiftJis(result.title);
  std::string author = showShiftJis(result.author);
  std::string asked = number(result.questionsAsked());
  std::string without = number(result.stepsWithoutQuestion());
  out += "題名「" + title + "」 作者「" + author + "」 出題 " + asked + " 問、出題なし " + without +
         " ステップ (title \"" + title + "\", author \"" + author + "\", " + asked + " questions asked, " + without +
         (result.stepsWithoutQuestion() == 1 ? " step" : " steps") + " without a question); ";
  if (result.errors == 0) {
    out += "エラーなし (no errors)";
  } else {
    std::string errors = number(result.errors);
    out += "エラー " + errors + " 件 (" + errors + (result.errors == 1 ? " error" : " errors") + ")";
  }
  if (result.notes > 0) {
    std::string notes = number(result.notes);
    out += ", 注意 " + notes + " 件 (" + notes + (result.notes == 1 ? " note" : " notes") + ")";
  }
  out += '\n';
  return out;
}

ConvertResult convertCollection(std::string_view bytes) {
  Converter converter;
  converter.run(bytes);
  // The move is written out because a member of a local object, unlike the object itself, would
  // otherwise be copied on return.
  return std::move(converter.result);
}

}  // namespace kesimo::collection

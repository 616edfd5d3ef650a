// The worksheet's sheets (worksheet.h).
#include "collection/worksheet.h"

#include <string_view>

#include "text/text.h"

namespace kesimo::collection {
namespace {

// Turns a checked collection into sheets of Shift-JIS lines. The constructor picks the records to
// ask, makes one block of wrapped lines per question, lays the blocks out on sheets and then
// starts the answer key on a new sheet. Widths are counted in half-width columns. In this coding a
// character's byte count serves as its width too, so byte lengths of prefixes double as indents.
constexpr std::size_t kWidth = Worksheet::kColumns;

std::string repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The text after prefix, broken into lines of at most kWidth columns between
// characters; the lines after the first begin with indent blanks.
std::vector<std::string> wrapped(std::string_view prefix, std::string_view text, std::size_t indent) {
  // Empty text still gives one line, the prefix alone.
  std::vector<std::string> lines;
  std::string line(prefix);
  std::size_t columns = sjis::columns(prefix);
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = sjis::charLength(text, i);
    // The test comes before the append, so a double-byte character that would start in column 56
    // moves whole to the next line.
    if (columns + length > kWidth) {
      lines.push_back(std::move(line));
      line.assign(indent, ' ');
      columns = indent;
    }
    line.append(text, i, length);
    columns += length;
    i += length;
  }
  lines.push_back(std::move(line));
  return lines;
}

std::string padded(std::string text, std::size_t columns) {
  while (sjis::columns(text) < columns) text += ' ';
  return text;
}

std::string numberPrefix(int n) {
  std::string number = std::to_string(n);
  // One-digit numbers get a leading blank, so 1 to 99 all give a four-column prefix and the texts
  // line up.
  return std::string(number.size() < 2 ? 1 : 0, ' ') + number + ". ";
}

// The view returned points into the literal cache behind _sj, so it stays valid after the call.
std::string_view choiceMark(int k) {
  switch (k) {
    case 1: return "①"_sj;
    case 2: return "②"_sj;
    default: return "③"_sj;
  }
}

// Adds a block of lines to the last sheet, with a blank line before it when
// spaced, or to a new sheet where it would not fit.
void place(std::vector<std::vector<std::string>>& sheets, const std::vector<std::string>& block, bool spaced) {
  // Needs at least one sheet in the list.
  std::vector<std::string>* sheet = &sheets.back();
  // No blank is added at the top of a sheet or after a line that is already empty, such as the
  // last line of the first sheet's header.
  bool blank = spaced && !sheet->empty() && !sheet->back().empty();
  // With 37 lines used, a block of 3 fits unspaced (40), but with its blank it makes 41 and opens
  // a new sheet.
  if (sheet->size() + block.size() + (blank ? 1 : 0) > static_cast<std::size_t>(Worksheet::kSheetLines)) {
    sheets.emplace_back();
    // Adding a sheet may move the others in memory, so the pointer is taken again.
    sheet = &sheets.back();
    blank = false;
  }
  if (blank) sheet->emplace_back();
  for (const std::string& line : block) sheet->push_back(line);
}

}  // namespace

Worksheet::Worksheet(const CheckResult& collection) {
  std::vector<const LoadedRecord*> asked;
  for (const LoadedRecord& record : collection.records)
    if (record.answer >= 1 && record.answer <= 3) asked.push_back(&record);
  questions_ = static_cast<int>(asked.size());

  std::string title = collection.title.empty() ? std::string("もんだい"_sj) : collection.title;
  std::string heading = std::string("「"_sj) + title + std::string("」"_sj);
  if (!collection.author.empty()) heading += std::string("　"_sj) + collection.author;
  heading += std::string("　ぜんぶで "_sj) + std::to_string(questions_) + std::string(" もん"_sj);

  // The name line beside the score box: 36 columns, a gap, 18 columns.
  std::string nameLine = std::string("なまえ　"_sj) + repeated(std::string("＿"_sj), 14);
  // The fixed text takes 12 columns, so a two-digit count fills the 14 exactly and a one-digit
  // count gets one blank.
  std::string scoreInside = padded(std::string("　　　／"_sj) + std::string(std::to_string(questions_)) + std::string("てん"_sj), 14);
  // 38 is the 36-column name line plus its two blanks, which puts the box's corners above and
  // below its sides.
  std::string gap(38, ' ');
  const std::vector<std::string> top{heading, "", gap + std::string("┌"_sj) + repeated(std::string("─"_sj), 7) + std::string("┐"_sj),
                     nameLine + "  " + std::string("│"_sj) + scoreInside + std::string("│"_sj),
                     gap + std::string("└"_sj) + repeated(std::string("─"_sj), 7) + std::string("┘"_sj),
                     std::string("ただしい ものを ○で かこみましょう。"_sj), ""};
  std::vector<std::vector<std::string>> blocks;

  for (std::size_t q = 0; q < asked.size(); ++q) {
    const LoadedRecord& record = *asked[q];
    std::string prefix = numberPrefix(static_cast<int>(q) + 1);
    std::vector<std::string> block = wrapped(prefix, record.lines[0], prefix.size());
    // The three choices on one line when they fit, else one to a line.
    std::string together(prefix.size(), ' ');
    for (int k = 1; k <= 3; ++k) {
      if (k > 1) together += std::string("　　"_sj);
      together += std::string(choiceMark(k)) + record.lines[static_cast<std::size_t>(k)];
    }
    if (sjis::columns(together) <= kWidth) {
      block.push_back(together);
    } else {
      for (int k = 1; k <= 3; ++k) {
        std::string mark = std::string(prefix.size(), ' ') + std::string(choiceMark(k));
        for (std::string& line : wrapped(mark, record.lines[static_cast<std::size_t>(k)], mark.size()))
          block.push_back(std::move(line));
      }
    }
    blocks.push_back(std::move(block));
  }
  // A blank line between questions, unless that takes more sheets.
  auto laidOut = [&](bool spaced) {
    std::vector<std::vector<std::string>> sheets{top};
    for (const std::vector<std::string>& block : blocks) place(sheets, block, spaced);
    return sheets;
  };
  sheets_ = laidOut(true);
  std::vector<std::vector<std::string>> tight = laidOut(false);
  // On a tie the spaced layout stays.
  if (tight.size() < sheets_.size()) sheets_ = std::move(tight);

  // Taken before the key is added, so it is the index the key's first sheet will get.
  keySheet_ = sheets_.size();
  sheets_.push_back({std::string("こたえ　"_sj) + heading, ""});
  for (std::size_t q = 0; q < asked.size(); ++q) {
    const LoadedRecord& record = *asked[q];
    std::string prefix = numberPrefix(static_cast<int>(q) + 1) + std::string(choiceMark(record.answer)) + " ";
    // The key's sheet is now the last, so answers go there and run on to further sheets when it is
    // full.
    place(sheets_, wrapped(prefix, record.lines[static_cast<std::size_t>(record.answer)], prefix.size()), false);
  }
}

std::string Worksheet::pageText() const {
  std::string text;
  for (const std::vector<std::string>& sheet : sheets_) {
    for (int i = 0; i < kSheetLines; ++i) {
      // Short sheets are filled up with empty lines, so each sheet starts at a multiple of 40
      // lines.
      if (static_cast<std::size_t>(i) < sheet.size()) text += sheet[static_cast<std::size_t>(i)];
      text += "\r\n";
    }
  }
  return text;
}

}  // namespace kesimo::collection

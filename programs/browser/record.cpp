// The module's part of the player's record, which the page keeps in the
// browser: the result card's code (what a teacher's tally reads back) and
// the collection of the questions a child got wrong.
#include <emscripten.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "collection/collection_reading.h"
#include "collection/question_import.h"
#include "text/text.h"
#include "text/words.h"
#include "programs/browser/json_writer.h"
#include "programs/browser/module_files.h"
#include "programs/browser/own_collections.h"

namespace kesimo {
namespace {

// ---- the result card's code
//
// The card's content in bytes: a version, the day (days since 2000-01-01),
// right answers, questions asked, whether the goal was reached, the child's
// name and the collection's title (Shift-JIS, each after its length), then
// a CRC-32 of all of it. Written in Crockford's base32 (digits and capitals
// without I, L, O and U), in groups of four joined by "-". Every change of
// one character changes at most ten bits in a row, which the CRC always
// finds; the bits left over in the last character must be zero.

constexpr unsigned char kCardVersion = 1;
// The child's name: eight full-width characters (a family and a given
// name with a blank between them).
constexpr std::size_t kCardNameLimit = 16;
constexpr int kMaxAsked = collection::kRecords;
constexpr std::string_view kCodeDigits = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr std::size_t kGroup = 4;
constexpr std::chrono::sys_days kEpoch = std::chrono::sys_days{std::chrono::year{2000} / 1 / 1};

std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string toCode(std::string_view bytes) {
  std::string digits;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (unsigned char b : bytes) {
    buffer = (buffer << 8) | b;
    bits += 8;
    while (bits >= 5) {
      bits -= 5;
      digits += kCodeDigits[(buffer >> bits) & 31u];
    }
  }
  if (bits > 0) digits += kCodeDigits[(buffer << (5 - bits)) & 31u];
  std::string code;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && i % kGroup == 0) code += '-';
    code += digits[i];
  }
  return code;
}

// The bytes of a code, or false: blanks and "-" are skipped, small letters
// taken as capitals, any other character refuses it.
bool fromCode(std::string_view code, std::string& bytes) {
  std::uint32_t buffer = 0;
  int bits = 0;
  for (char c : code) {
    if (c == '-' || c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    std::size_t digit = kCodeDigits.find(c);
    if (digit == std::string_view::npos) return false;
    buffer = (buffer << 5) | static_cast<std::uint32_t>(digit);
    bits += 5;
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>((buffer >> bits) & 0xFFu);
    }
  }
  return bits < 5 && (buffer & ((1u << bits) - 1u)) == 0;
}

void appendNumber(std::string& out, std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFFu);
}

std::uint32_t numberAt(std::string_view bytes, std::size_t at, int length) {
  std::uint32_t value = 0;
  for (int i = 0; i < length; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// A name or title for the card: Shift-JIS that fits, with no control
// character. False when it cannot be one.
bool cardText(const char* utf8, std::size_t limit, std::string& sjisText) {
  if (utf8 == nullptr || !sjis::fromUtf8(utf8, sjisText) || sjisText.size() > limit) return false;
  for (unsigned char c : sjisText) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

struct Card {
  std::string name;   // Shift-JIS
  std::string title;  // Shift-JIS
  int right = 0;
  int asked = 0;
  bool goal = false;
  std::chrono::year_month_day date;
};

std::string cardBytes(const Card& card) {
  std::string out;
  out += static_cast<char>(kCardVersion);
  appendNumber(out, static_cast<std::uint32_t>((std::chrono::sys_days{card.date} - kEpoch).count()), 2);
  appendNumber(out, static_cast<std::uint32_t>(card.right), 1);
  appendNumber(out, static_cast<std::uint32_t>(card.asked), 1);
  appendNumber(out, card.goal ? 1u : 0u, 1);
  appendNumber(out, static_cast<std::uint32_t>(card.name.size()), 1);
  out += card.name;
  appendNumber(out, static_cast<std::uint32_t>(card.title.size()), 1);
  out += card.title;
  appendNumber(out, crc32(out), 4);
  return out;
}

// The card in bytes, or false when they are not one.
bool readCard(std::string_view bytes, Card& card) {
  constexpr std::size_t kFixed = 6;  // version, day, right, asked, goal
  if (bytes.size() < kFixed + 1 + 1 + 4) return false;
  const std::string_view content = bytes.substr(0, bytes.size() - 4);
  if (numberAt(bytes, content.size(), 4) != crc32(content)) return false;
  if (static_cast<unsigned char>(content[0]) != kCardVersion) return false;
  const std::size_t nameLength = numberAt(content, kFixed, 1);
  if (nameLength > kCardNameLimit || kFixed + 1 + nameLength + 1 > content.size()) return false;
  const std::size_t titleAt = kFixed + 1 + nameLength;
  const std::size_t titleLength = numberAt(content, titleAt, 1);
  if (titleLength > collection::kTitleLimit || titleAt + 1 + titleLength != content.size()) return false;
  card.right = static_cast<int>(numberAt(content, 3, 1));
  card.asked = static_cast<int>(numberAt(content, 4, 1));
  const std::uint32_t goal = numberAt(content, 5, 1);
  if (card.asked > kMaxAsked || card.right > card.asked || goal > 1) return false;
  card.goal = goal == 1;
  card.date = std::chrono::year_month_day{kEpoch + std::chrono::days{numberAt(content, 1, 2)}};
  card.name = std::string(content.substr(kFixed + 1, nameLength));
  card.title = std::string(content.substr(titleAt + 1, titleLength));
  std::string utf8;
  return sjis::toUtf8(card.name, utf8) && sjis::toUtf8(card.title, utf8);
}

// value in decimal, at least width digits (and a '-' before them when it
// is negative), as "%0<width>d" writes it.
std::string decimalDigits(long value, std::size_t width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return value < 0 ? "-" + digits : digits;
}

std::string dateText(const std::chrono::year_month_day& date) {
  return decimalDigits(static_cast<int>(date.year()), 4) + "-" +
         decimalDigits(static_cast<unsigned>(date.month()), 2) + "-" +
         decimalDigits(static_cast<unsigned>(date.day()), 2);
}

// ---- the questions got wrong, as a collection

// Its title, and the name it is stored under in the own genre: one such
// collection, made anew over the last one each time.
constexpr const char* kMistakesTitle = "まちがい";

// The kept questions, as the page lists them (UTF-8): six lines each, the
// step (1 to 25), the question, its three choices and the right choice (1 to
// 3). Each becomes the record of its step; the other steps ask nothing.
// The collection's text (UTF-8, as the editor writes one), or false with
// the problem when the list is not such a list.
bool mistakesCollection(std::string_view kept, std::string& text, std::string& problem) {
  std::vector<std::string> lines;
  for (std::size_t from = 0; from < kept.size();) {
    std::size_t end = kept.find('\n', from);
    if (end == std::string_view::npos) end = kept.size();
    lines.emplace_back(kept.substr(from, end - from));
    from = end + 1;
  }
  constexpr std::size_t kLinesPerQuestion = 6;
  std::vector<collection::SourceQuestion> records(collection::kRecords);
  if (lines.empty() || lines.size() % kLinesPerQuestion != 0) {
    problem = "まちがえた もんだいが ありません (no questions to keep)";
    return false;
  }
  for (std::size_t at = 0; at < lines.size(); at += kLinesPerQuestion) {
    const NumberResult step = stringToNumber(lines[at]);
    const NumberResult answer = stringToNumber(lines[at + 5]);
    if (!step.ok || step.value < 1 || step.value > collection::kRecords || !answer.ok || answer.value < 1 ||
        answer.value > 3 || records[static_cast<std::size_t>(step.value - 1)].answer != 0) {
      problem = "もんだいの ならびが ちがいます (each question needs its own step 1-25 and an answer 1-3)";
      return false;
    }
    collection::SourceQuestion& record = records[static_cast<std::size_t>(step.value - 1)];
    for (std::size_t k = 0; k < 4; ++k) record.texts[k] = lines[at + 1 + k];
    record.answer = answer.value;
  }
  // Converted and checked as every collection from outside is, where it is stored.
  text = collection::collectionText(kMistakesTitle, "", records);
  return true;
}

}  // namespace
}  // namespace kesimo

using namespace kesimo;

extern "C" {

// A result card's code: JSON {ok, code} or {ok: false, problem} (the name or
// the title cannot be written on a card, or the numbers or the day are not
// those of a game).
EMSCRIPTEN_KEEPALIVE const char* kesimo_card_code(const char* nameUtf8, const char* titleUtf8, int right, int asked,
                                                  int goal, int year, int month, int day) {
  Card card;
  std::string problem;
  card.date = std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
              std::chrono::day{static_cast<unsigned>(day)};
  const auto days = card.date.ok() ? (std::chrono::sys_days{card.date} - kEpoch).count() : -1;
  if (!cardText(nameUtf8, kCardNameLimit, card.name)) {
    problem = "なまえは かなや かんじで " + std::to_string(kCardNameLimit / 2) + " もじまで です (the name must fit " +
              std::to_string(kCardNameLimit) + " bytes of Shift-JIS)";
  } else if (!cardText(titleUtf8, collection::kTitleLimit, card.title)) {
    problem = "この もんだいの だいめいは カードに かけません (the title cannot be written on a card)";
  } else if (asked < 0 || asked > kMaxAsked || right < 0 || right > asked || (goal != 0 && goal != 1) || days < 0 ||
             days > 0xFFFF) {
    problem = "ゲームの けっかでは ありません (not the result of a game)";
  }
  JsonWriter json;
  json.beginObject().key("ok").value(problem.empty());
  if (problem.empty()) {
    card.right = right;
    card.asked = asked;
    card.goal = goal == 1;
    json.key("code").value(toCode(cardBytes(card)));
  } else {
    json.key("problem").value(problem);
  }
  return web::answer(json.endObject());
}

// What a result card's code says: JSON {ok, code, name, title, right, asked,
// goal, date ("YYYY-MM-DD")}, code in its written form; {ok: false} when it
// is no card's code (a character changed, left out or added).
EMSCRIPTEN_KEEPALIVE const char* kesimo_read_card_code(const char* codeUtf8) {
  std::string bytes;
  Card card;
  JsonWriter json;
  json.beginObject();
  if (codeUtf8 == nullptr || !fromCode(codeUtf8, bytes) || !readCard(bytes, card)) {
    return web::answer(json.key("ok").value(false).endObject());
  }
  json.key("ok").value(true).key("code").value(toCode(bytes));
  json.key("name").value(sjis::toUtf8(card.name)).key("title").value(sjis::toUtf8(card.title));
  json.key("right").value(card.right).key("asked").value(card.asked).key("goal").value(card.goal);
  json.key("date").value(dateText(card.date));
  return web::answer(json.endObject());
}

// The questions got wrong (keptUtf8: six lines each, see
// mistakesCollection) as a collection: each at its own step, the other steps
// without a question, titled and named "まちがい", stored in the own genre
// over the last one (as kesimo_store_collection stores). JSON: {ok, name,
// taken, findings}.
EMSCRIPTEN_KEEPALIVE const char* kesimo_store_questions_got_wrong(const char* keptUtf8) {
  std::string bytes;
  std::string problem;
  if (!mistakesCollection(keptUtf8 == nullptr ? "" : keptUtf8, bytes, problem)) {
    web::Findings findings;
    findings.addError(0, problem);
    JsonWriter json;
    json.beginObject().key("ok").value(false).key("name").value("").key("taken").value("").key("findings");
    findings.write(json);
    return web::answer(json.endObject());
  }
  const std::string name = web::ownCollectionName(kMistakesTitle);
  return web::storeOwnCollection(bytes, kMistakesTitle, web::ownCollectionThere(name) ? name.c_str() : "");
}

}  // extern "C"

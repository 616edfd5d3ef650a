// The one reading of a question collection (VEX.DAT and the *.VEX files):
// optional "※" header lines with the title and the author, then 25 records
// of a question, three choices and an answer line. The game's loader and the
// collection checker of `vexc --check` both read a collection through it, so
// they can never disagree about what a file means.
//
// It is pure: the lines of the file go in one at a time, as the programs'
// one line reading gives them (text/text_lines.h: a line ends at LF, at most
// 1024 bytes are kept, trailing CR, NUL and Ctrl-Z are dropped, and a read
// past the end gives an empty text with the end flag). Out come the header fields, the records as the
// game stores them, what was cut, and the messages the loader shows, each
// with the line it stands on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kesimo::collection {

// A collection's records, and the longest text in bytes each field keeps
// (the game stores, the checker and the page's editor all use these).
constexpr int kRecords = 25;
constexpr std::size_t kQuestionLimit = 62;
constexpr std::size_t kChoiceLimit = 57;
constexpr std::size_t kTitleLimit = 8;
constexpr std::size_t kAuthorLimit = 12;

// The loader's messages, by the code it shows them with.
enum class LoadMessage : std::uint8_t {
  MissingRecords = 1,    // the file ends before the answer line of a record
  AnswerNotNumber = 2,   // an answer line that is not a number
  AnswerOutOfRange = 3,  // a number below 0 or above 3
  MissingFile = 4,       // the game's own: there is no VEX.DAT (never in a reading)
  LineTooLong = 5,       // a question or choice cut to its limit
};

struct Message {
  LoadMessage code;
  int line;  // 1-based; the first line past the end when the file ended
};

// A header field (field 2 the title, 4 the author) too long to be stored:
// the value from before stays.
struct HeaderField {
  int line = 0;
  int field = 0;
  std::string text;      // displayable, as it would have been stored
  std::string stays;     // the value that stays
};

// One text line of a record: the question (part 1) or a choice (2 to 4).
struct PartLine {
  int line = 0;          // 1-based; past the end: one more than the last line
  bool present = false;  // false: read past the end of the file
  std::string read;      // the line as read
  std::size_t kept = 0;  // bytes of it that fit the part's limit
};

struct AnswerLine {
  enum class Verdict : std::uint8_t { Ok, NotNumber, OutOfRange };
  int line = 0;
  bool present = false;
  std::string read;
  Verdict verdict = Verdict::NotNumber;
  int value = 0;            // for Ok: 0 to 3 as written
  bool neverAsked = false;  // the question ends in 〕, so the answer counts as 0
};

struct RecordReading {
  std::array<PartLine, 4> parts{};
  bool complete = false;  // all four texts and an answer line were read
  AnswerLine answer;
  int linesPresent = 0;  // of the four text lines
};

struct Reading {
  // What the game holds after loading.
  std::string title;   // displayable Shift-JIS
  std::string author;  // displayable Shift-JIS
  std::array<std::array<std::string, 4>, kRecords> texts{};  // displayable, cut to the limits
  std::array<std::uint8_t, kRecords> answers{};               // 0: no question at the step
  // The messages in the order the loader shows them; loading stops at the
  // first one that is not LineTooLong.
  std::vector<Message> messages;
  // How it was read, for the checker.
  // Header fields too long to be stored (the first kListedFields of them)
  // and how many there were in all.
  static constexpr std::size_t kListedFields = 256;
  std::vector<HeaderField> refusedFields;
  int refusedFieldCount = 0;
  std::vector<RecordReading> records;  // as far as they were read
  int stoppedAt = 0;                    // the record at which loading stopped, 0: it did not
  bool endedEarly = false;              // the file ended before record 25 was complete
};

// Reads a collection line by line. The loader stops feeding lines once
// wantsLine() is false; the checker may ask it to read on past the record at
// which the game stops, so that every record is looked at.
class Reader {
 public:
  explicit Reader(bool readPastStop = false) : readPastStop_(readPastStop) {}

  bool wantsLine() const;
  // The next line and whether the file's end flag is set after reading it.
  void take(std::string_view line, bool atEnd);
  // What the last line taken was: a header line, a record's text line
  // (part 1 to 4) or its answer line (part 5).
  struct Taken {
    enum class Kind : std::uint8_t { None, Header, Part, Answer } kind = Kind::None;
    int record = 0;  // 1-based
    int part = 0;
  };
  Taken lastTaken() const { return lastTaken_; }

  const Reading& reading() const { return reading_; }

 private:
  void takeHeader(std::string_view line);
  void takePart(std::string_view line, bool present);
  void takeAnswer(std::string_view line, bool present);
  void stop(LoadMessage code, int line);

  bool readPastStop_;
  Reading reading_;
  int lineNumber_ = 0;
  int record_ = 1;  // 1-based
  int part_ = 1;    // 1 to 4, then 5 for the answer line
  bool headerPossible_ = true;
  bool endSeen_ = false;
  bool done_ = false;
  Taken lastTaken_;
};

// How many bytes of a line the game keeps for a part with this limit: the
// line is shortened by its last character until it fits, each last
// character found from the end of the line.
std::size_t keptLength(std::string_view line, std::size_t limit);
// Control bytes become blanks and a lead byte left alone at the end is
// dropped, so a text from the file is safe to put on the screen.
std::string displayable(std::string_view text);
bool isHeaderLine(std::string_view line);

}  // namespace kesimo::collection

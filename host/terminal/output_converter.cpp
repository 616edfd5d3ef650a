#include "host/terminal/output_converter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "text/text.h"

namespace kesimo {
namespace {

// The console commands a screen may use; other CSI sequences are dropped.
bool isConsoleCommand(unsigned char final) {
  switch (final) {
    case 'A': case 'B': case 'C': case 'D': case 'H': case 'f': case 'J': case 'K': case 'm':
    case 's': case 'u':
      return true;
    default:
      return false;
  }
}


}  // namespace

bool OutputConverter::isWide(char32_t c) { return isWideCharacter(c); }
bool OutputConverter::isAmbiguous(char32_t c) { return isAmbiguousCharacter(c); }
int OutputConverter::cellWidth(char32_t c, AmbiguousWidth ambiguous) { return kesimo::cellWidth(c, ambiguous); }

void OutputConverter::putDoubleByte(unsigned char lead, unsigned char trail, std::string& out) const {
  out += shownDoubleByte(lead, trail);
  if (!shownDoubleByteIsWide(lead, trail, ambiguous_)) out += ' ';
}

void OutputConverter::putSingleByte(unsigned char b, std::string& out) const {
  if (b == 7 || b == 8 || b == 9 || b == 10 || b == 13) {
    out += static_cast<char>(b);
  } else {
    out += shownSingleByte(b);  // other control bytes and DEL are dropped
  }
}

namespace {

// ESC [...m for the terminal. With the console's default colours in place
// of the terminal's, a reset (0 or an empty parameter) also sets light grey
// on black, and the default foreground and background (39, 49) are grey and
// black. With the terminal's own colours, the console's white and bright
// white text (37, 97) are the terminal's default foreground (39), so they
// follow its theme, light or dark. The numbers of an extended colour
// (38;5;n, 48;2;r;g;b) are no attributes of their own and stay as they are.
std::string terminalAttributes(std::string_view sequence, bool consoleColours) {
  std::string out = "\x1b[";
  std::string_view params = sequence.substr(2);
  std::size_t start = 0;
  bool first = true;
  int colourNumbersLeft = 0;  // of an extended colour
  bool extendedKind = false;  // the next number says which extended form
  while (true) {
    std::size_t semi = params.find(';', start);
    std::string_view p = params.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start);
    while (p.size() > 1 && p.front() == '0') p.remove_prefix(1);
    if (!first) out += ';';
    first = false;
    if (extendedKind) {
      extendedKind = false;
      colourNumbersLeft = p == "5" ? 1 : p == "2" ? 3 : 0;
      out += p;
    } else if (colourNumbersLeft > 0) {
      --colourNumbersLeft;
      out += p;
    } else if (p == "38" || p == "48") {
      extendedKind = true;
      out += p;
    } else if (consoleColours && (p.empty() || p == "0")) {
      out += "0;37;40";
    } else if (consoleColours && p == "39") {
      out += "37";
    } else if (consoleColours && p == "49") {
      out += "40";
    } else if (!consoleColours && (p == "37" || p == "97")) {
      out += "39";
    } else {
      out += p;
    }
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  return out + "m";
}

}  // namespace

void OutputConverter::Graphics::apply(std::string_view sequence) {
  ConsoleStreamReader::Parameters p = ConsoleStreamReader::parametersOf(sequence);
  if (p.count == 0) p.count = 1;
  for (int i = 0; i < p.count; ++i) {
    int v = p.values[i];
    if (v == 0) {
      *this = Graphics{};
    } else if (v == 1) {
      bold = true;
    } else if (v == 7) {
      reverse = true;
    } else if (v >= 30 && v <= 37) {
      foreground = v - 30;
    } else if (v >= 90 && v <= 97) {
      foreground = v - 90;
      bold = true;
    } else if (v == 39) {
      foreground = -1;
    } else if (v >= 40 && v <= 47) {
      background = v - 40;
    } else if (v == 49) {
      background = -1;
    }
  }
}

// Where the theme's colours would hide the text, the console's stay: on a
// dark background (black, red, blue, magenta) the theme's foreground (black
// on a light theme) gives way to the console's light grey, and green,
// yellow and cyan text on the theme's background (white on a light theme)
// gets the console's black behind it. A colour put in is taken back once it
// is no longer needed.
std::string OutputConverter::Graphics::consoleColoursKept() {
  constexpr int kGreen = 2, kYellow = 3, kCyan = 6, kWhite = 7;
  const bool darkBackground = background == 0 || background == 1 || background == 4 || background == 5;
  const bool wantGrey = !reverse && darkBackground && (foreground < 0 || foreground == kWhite);
  const bool wantBlack =
      !reverse && background < 0 && (foreground == kGreen || foreground == kYellow || foreground == kCyan);
  std::string out;
  if (wantGrey) out += ";37";
  if (greyAdded && !wantGrey && (foreground < 0 || foreground == kWhite)) out += ";39";
  if (wantBlack) out += ";40";
  if (blackAdded && !wantBlack && background < 0) out += ";49";
  greyAdded = wantGrey;
  blackAdded = wantBlack;
  return out;
}

void OutputConverter::endCsi(std::string_view sequence, unsigned char final, std::string& out) {
  if (!isConsoleCommand(final) || !ConsoleStreamReader::plainParameters(sequence)) return;
  cursor_.command(sequence, final);
  if (final == 'm') {
    std::string attributes = terminalAttributes(sequence, consoleColours_);
    if (!consoleColours_ && keptReadable_) {
      graphics_.apply(sequence);
      attributes.insert(attributes.size() - 1, graphics_.consoleColoursKept());
    }
    out += attributes;
    return;
  }
  out += sequence;
  out += static_cast<char>(final);
  // A DOS console homes the cursor on a clear; a terminal does not.
  if (final == 'J' && sequence == "\x1b[2") out += "\x1b[H";
}

namespace {
constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
}  // namespace

void OutputConverter::CursorTrack::text(int cells) {
  // A line written to its last column goes on at the start of the next.
  if (column > kScreenColumns) {
    column = 1;
    if (row < kScreenRows) ++row;
  }
  used = std::max(used, row);
  column += cells;
}

void OutputConverter::CursorTrack::control(unsigned char b) {
  if (b == 8 && column > 1) --column;
  if (b == 9) column = std::min((column - 1) / 8 * 8 + 9, kScreenColumns);
  if (b == 10 && row < kScreenRows) ++row;  // on the last row the screen scrolls
  if (b == 13) column = 1;
}

void OutputConverter::CursorTrack::command(std::string_view sequence, unsigned char final) {
  ConsoleStreamReader::Parameters p = ConsoleStreamReader::parametersOf(sequence);
  int n = p.at(0, 1);
  switch (final) {
    case 'H': case 'f':
      row = std::clamp(p.at(0, 1), 1, kScreenRows);
      column = std::clamp(p.at(1, 1), 1, kScreenColumns);
      break;
    case 'A': row = std::max(row - n, 1); break;
    case 'B': row = std::min(row + n, kScreenRows); break;
    case 'C': column = std::min(column + n, kScreenColumns); break;
    case 'D': column = std::max(std::min(column, kScreenColumns) - n, 1); break;
    case 'J':
      if (p.at(0, 0) == 2) {
        used = 0;  // cleared; the cursor goes home with it
        row = column = 1;
        cleared = true;
      } else if (p.at(0, 0) == 0) {
        used = std::min(used, row);
      }
      break;
    case 's': savedRow = row; savedColumn = column; break;
    case 'u': row = savedRow; column = savedColumn; break;
    default: break;
  }
}

// What the converter does with each piece of the programs' byte stream.
struct OutputConverter::Writer {
  OutputConverter& converter;
  std::string& out;
  void doubleByte(unsigned char lead, unsigned char trail) {
    converter.putDoubleByte(lead, trail, out);
    converter.cursor_.text(2);
  }
  void loneLeadByte() {
    out += '?';
    converter.cursor_.text(1);
  }
  void decoration(unsigned char b) {
    out += shownDecoration(b);
    converter.cursor_.text(1);
  }
  void sequence(std::string_view text, unsigned char final) { converter.endCsi(text, final, out); }
  void singleByte(unsigned char b) {
    converter.putSingleByte(b, out);
    if (!sjis::isControlByte(b)) {
      converter.cursor_.text(1);
    } else {
      converter.cursor_.control(b);
    }
  }
};

std::string OutputConverter::convert(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  if (!started_ && consoleColours_) out += kConsoleDefault;
  started_ = true;
  Writer writer{*this, out};
  reader_.read(bytes, writer);
  return out;
}

std::string OutputConverter::finish() {
  std::string out;
  Writer writer{*this, out};
  reader_.finish(writer);
  return out;
}

}  // namespace kesimo

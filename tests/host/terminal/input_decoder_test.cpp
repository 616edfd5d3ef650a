/*
 * Feeds an InputDecoder one byte at a time with made-up times in milliseconds and compares the
 * events that come out with the expected ones. drain() turns events into a single string, so
 * tables can cover both sources: a terminal, whose key sequences become console bytes, and a pipe,
 * whose bytes stay as they are apart from mouse reports. Bytes are held back while they may still
 * grow into a sequence, so a test lets time pass or calls endOfInput() before it expects the last
 * events.
 */
#include "host/terminal/input_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace kesimo {
namespace {

using Source = InputDecoder::Source;
using namespace std::string_literals;

// Events as text: a byte as itself, a mouse report as <M b,c,r> or <m b,c,r>.
std::string drain(InputDecoder& d) {
  // Taking events removes them from the decoder, so a test can drain, feed more to the same
  // decoder and then see just the new events.
  std::string out;
  while (d.hasEvent()) {
    InputEvent e = d.takeEvent();
    if (e.kind == InputEvent::Kind::Byte) {
      out += static_cast<char>(e.byte);
    } else if (e.kind == InputEvent::Kind::Mouse) {
      out += std::string("<") + (e.mouse.release ? "m" : "M") + std::to_string(e.mouse.buttonCode) + "," +
             std::to_string(e.mouse.column) + "," + std::to_string(e.mouse.row) + ">";
    }
  }
  return out;
}

// Feeds all bytes at once, then lets the sequence timeout pass.
std::string decode(Source source, std::string_view bytes) {
  // With the same time for all bytes, no timeout can fall between them. The time then moves on by
  // exactly the timeout, which turns a lone Esc into a key and drops an unfinished terminal
  // sequence.
  InputDecoder d(source);
  // Plain char may be signed; the cast makes byte 0x82 arrive as 130 and not as a negative number.
  for (char c : bytes) d.feed(static_cast<unsigned char>(c), 1000);
  d.timePassed(1000 + InputDecoder::kSequenceTimeoutMs);
  return drain(d);
}

// The input is a std::string so that it can hold zero bytes; a row that has them needs the s
// suffix, or the text would end at the first one. The events are in drain()'s notation.
struct Case {
  const char* what;
  std::string input;
  std::string events;
};

TEST(InputDecoder, TerminalKeysBecomeConsoleBytes) {
  // In the X10 rows the characters are numbers: after ESC [M, a blank is 32 - 32 = button 0, '5'
  // is 53 - 32 = column 21 and ')' is 41 - 32 = row 9. Cell bytes up to 32 come out as 223, the
  // largest cell one byte can hold (255 - 32). A hex escape swallows all hex digits after it, so
  // "\x1e" followed by b has to be two literals.
  const Case cases[] = {
      {"cursor keys", "\x1b[A\x1b[B\x1b[C\x1b[D", "\x1e\x1f\x1c\x1d"},
      {"cursor keys in application mode", "\x1bOA\x1bOB\x1bOC\x1bOD", "\x1e\x1f\x1c\x1d"},
      {"f1-f4 as SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", "\x1bS\x1bT\x1bU\x1bV"},
      {"f1-f5 as CSI ~", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", "\x1bS\x1bT\x1bU\x1bV\x1bW"},
      {"f1-f5 of the Linux console", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", "\x1bS\x1bT\x1bU\x1bV\x1bW"},
      {"Delete", "\x1b[3~", "\x7f"},
      {"Backspace in both forms", "\x7f\x08", "\x08\x08"},
      {"a lone Esc", "\x1b", "\x1b"},
      {"Esc twice", "\x1b\x1b", "\x1b\x1b"},
      {"Enter, Tab, Ctrl-C and letters", "\r\t\x03q", "\r\t\x03q"},
      {"full-width digit", "１", "\x82\x50"},
      {"kana", "ゴ", "\x83\x53"},
      {"half-width katakana", "ｱ", "\xb1"},
      {"characters without a Shift-JIS form", "é😀z", "z"},
      {"mouse press and release", "\x1b[<0;10;5M\x1b[<0;10;5m", "<M0,10,5><m0,10,5>"},
      {"mouse motion", "\x1b[<35;80;25M", "<M35,80,25>"},
      {"Home and End", "\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH\x1bOFz", "z"},
      {"page keys and f6-f12", "\x1b[5~\x1b[6~\x1b[17~\x1b[24~z", "z"},
      {"modified keys", "\x1b[1;5A\x1b[15;2~\x1b[1;2Pz", "z"},
      {"Alt with a key", "\x1bxz", "z"},
      {"Alt with a full-width character", "\x1b１z", "z"},
      {"answers to the probe", "\x1b[2;3R\x1b[?62;22cz", "z"},
      {"OSC ended by BEL and by ST", "\x1b]11;rgb:0/0/0\x07\x1b]0;title\x1b\\z", "z"},
      {"DCS string", "\x1bP>|tmux 3.3\x1b\\z", "z"},
      {"invalid UTF-8", "\xff\x80\xc0\xafz", "z"},
      {"a broken character before a key", "\xe3\x81z", "z"},
      {"an overlong sequence", "\x1b[" + std::string(100, '1') + "Az", "z"},
      {"a sequence broken by a control byte", "\x1b[1\rz", "\rz"},
      {"an invalid mouse report", "\x1b[<0;;5Mz", "z"},
      // The X10 coding: ESC [M, then button, column and row, each + 32.
      {"X10 press and release", "\x1b[M 5)\x1b[M#5)", "<M0,21,9><m3,21,9>"},
      {"X10 motion", "\x1b[MC1)q", "<M35,17,9>q"},
      {"X10 right button, wheel and ctrl-click", "\x1b[M\"!!\x1b[M`!!\x1b[M0!!", "<M2,1,1><M64,1,1><M16,1,1>"},
      {"X10 motion with the left button held", "\x1b[M@~~", "<M32,94,94>"},
      {"X10 cells from byte 0x80 on", "\x1b[M \x80\xff", "<M0,96,223>"},
      {"X10 cells beyond 223", "\x1b[M \x00\x00\x1b[M \x1b!"s, "<M0,223,223><M0,223,1>"},
      {"X10 cell byte 32 is beyond 223 too, 33 is cell 1", "\x1b[M  !\x1b[M ! ", "<M0,223,1><M0,1,223>"},
      {"X10 between keys", "a\x1b[M 5)\x1b[Ab", "a<M0,21,9>\x1e" "b"},
      // The 1015 coding: ESC [ button + 32 ; column ; row M.
      {"1015 press and release", "\x1b[32;21;9M\x1b[35;21;9M", "<M0,21,9><m3,21,9>"},
      {"1015 motion", "\x1b[67;17;9M", "<M35,17,9>"},
      {"1015 cells beyond 223", "\x1b[32;300;99999999M", "<M0,223,223>"},
      {"1015 shapes that are no report", "\x1b[5;21;9Mz\x1b[32;21Mz\x1b[2Mz\x1b[32;1;2;3Mz", "zzzz"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(Source::Terminal, c.input), c.events) << c.what;
}

TEST(InputDecoder, PipeBytesStayAsTheyAre) {
  // Bytes that begin like an SGR report but turn out not to be one must come out complete and in
  // order, so the decoder has to keep what it holds back.
  const Case cases[] = {
      {"an escape pair", "\x1bM\x1bH", "\x1bM\x1bH"},
      {"terminal sequences are not interpreted", "\x1b[A\x7f\x08", "\x1b[A\x7f\x08"},
      {"Shift-JIS and UTF-8 bytes", "\x82\x50\xe3\x81\x82", "\x82\x50\xe3\x81\x82"},
      {"a lone Esc", "\x1b", "\x1b"},
      {"mouse reports", "a\x1b[<0;3;4M\x1b[<2;3;4m", "a<M0,3,4><m2,3,4>"},
      {"Esc just before a report", "\x1b\x1b[<35;1;1M", "\x1b<M35,1,1>"},
      {"something that is no report", "\x1b[<0;x\x1b[<", "\x1b[<0;x\x1b[<"},
      {"the older mouse codings", "\x1b[M 5)\x1b[32;21;9M", "\x1b[M 5)\x1b[32;21;9M"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(Source::Pipe, c.input), c.events) << c.what;
}

TEST(InputDecoder, IncompleteInputAtTheEnd) {
  // The source is part of the case because the same cut has different results: an unfinished
  // report vanishes from a terminal but comes out of a pipe byte for byte.
  struct EndCase {
    Source source;
    std::string input;
    std::string events;
  };
  const EndCase cases[] = {
      {Source::Terminal, "a\x1b[1;", "a"},
      {Source::Terminal, "a\xe3\x81", "a"},
      {Source::Terminal, "a\x1b]0;never ended", "a"},
      {Source::Terminal, "a\x1b", "a\x1b"},
      // A mouse report cut short is never typed.
      {Source::Terminal, "a\x1b[M", "a"},
      {Source::Terminal, "a\x1b[M 5", "a"},
      {Source::Terminal, "a\x1b[32;21", "a"},
      {Source::Pipe, "a\x1b[<0;1", "a\x1b[<0;1"},
  };
  for (const EndCase& c : cases) {
    // No time passes here, so endOfInput() alone has to settle what is held back.
    InputDecoder d(c.source);
    for (char ch : c.input) d.feed(static_cast<unsigned char>(ch), 0);
    d.endOfInput();
    EXPECT_FALSE(d.waiting()) << c.input;
    EXPECT_EQ(drain(d), c.events) << c.input;
  }
}

TEST(InputDecoder, LoneEscWaitsForTheSequenceTimeout) {
  InputDecoder d(Source::Terminal);
  d.feed(0x1b, 100);
  EXPECT_TRUE(d.waiting());
  // At 110, ten milliseconds have gone since the Esc at 100.
  EXPECT_EQ(d.millisecondsUntilSettled(110), InputDecoder::kSequenceTimeoutMs - 10);
  // One millisecond before the limit Esc is still undecided; at the limit itself it becomes a key.
  d.timePassed(100 + InputDecoder::kSequenceTimeoutMs - 1);
  EXPECT_FALSE(d.hasEvent());
  d.timePassed(100 + InputDecoder::kSequenceTimeoutMs);
  EXPECT_EQ(drain(d), "\x1b");

  // The time counts from the latest byte: a slow sequence is still a key.
  d.feed(0x1b, 1000);
  // This byte restarts the wait: 1040 is 40 after the Esc but 20 after '['. The test therefore
  // needs a timeout longer than 20.
  d.feed('[', 1020);
  d.timePassed(1040);
  d.feed('A', 1045);
  EXPECT_EQ(drain(d), "\x1e");
}

TEST(InputDecoder, ProbeAnswersAreKeptApartFromKeys) {
  InputDecoder d(Source::Terminal);
  // The cursor report stands between two keys to show that it neither types anything nor disturbs
  // its neighbours.
  for (char c : std::string("a\x1b[2;3Rb")) d.feed(static_cast<unsigned char>(c), 0);
  EXPECT_EQ(drain(d), "ab");
  // An ASSERT, because the next lines dereference the optional.
  ASSERT_TRUE(d.lastCursorReport().has_value());
  EXPECT_EQ(d.lastCursorReport()->row, 2);
  EXPECT_EQ(d.lastCursorReport()->column, 3);
  EXPECT_FALSE(d.deviceAttributesSeen());
  for (char c : std::string("\x1b[?1;2c")) d.feed(static_cast<unsigned char>(c), 0);
  EXPECT_TRUE(d.deviceAttributesSeen());
  // The report 2;3 is kept until it is cleared, so without this call the last check would find it.
  // The two reports that follow lack a row or a column and must not count as answers.
  d.clearAnswers();
  for (char c : std::string("\x1b[;3R\x1b[2;R")) d.feed(static_cast<unsigned char>(c), 0);
  EXPECT_FALSE(d.lastCursorReport().has_value());
}

TEST(InputDecoder, RandomBytesNeverLeaveItStuck) {
  // A fixed seed gives the same inputs on every run, so a failing round can be repeated.
  std::uint32_t seed = 777;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  // Evenly random bytes would seldom form a sequence, so about half of the input comes from these.
  // The array has no closing zero, so sizeof is the number of pieces.
  const char pieces[] = {'\x1b', '[', '<', ';', 'O', ']', '\x07', '\\', '1', 'M', 'm', '~', '\xe3', '\x81'};
  for (int round = 0; round < 500; ++round) {
    std::string input;
    int length = static_cast<int>(next() % 120);
    for (int i = 0; i < length; ++i) {
      input += next() % 2 ? pieces[next() % sizeof pieces] : static_cast<char>(next() & 0xFF);
    }
    InputDecoder terminal(Source::Terminal);
    InputDecoder pipe(Source::Pipe);
    for (char c : input) {
      terminal.feed(static_cast<unsigned char>(c), 0);
      pipe.feed(static_cast<unsigned char>(c), 0);
    }
    // Bytes the pipe decoder still holds as a possible report come out here; without this the
    // comparison below would miss the end of the input.
    terminal.endOfInput();
    pipe.endOfInput();
    ASSERT_FALSE(terminal.waiting());
    // The terminal's events are not compared, as dropped sequences are expected; it matters that
    // the queue empties.
    drain(terminal);
    // From a pipe nothing is lost: the events, with reports written back
    // in their SGR form, are the input.
    std::string back;
    while (pipe.hasEvent()) {
      InputEvent e = pipe.takeEvent();
      if (e.kind == InputEvent::Kind::Byte) {
        back += static_cast<char>(e.byte);
      } else {
        back += "\x1b[<" + std::to_string(e.mouse.buttonCode) + ";" + std::to_string(e.mouse.column) + ";" +
                std::to_string(e.mouse.row) + (e.mouse.release ? "m" : "M");
      }
    }
    ASSERT_EQ(back, input);
  }
}

}  // namespace
}  // namespace kesimo

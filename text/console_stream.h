// The pieces of the byte stream that the programs write to the console:
// double-byte characters, a lead byte left alone, ESC with a printable byte,
// ESC [ sequences, and every other single byte. The terminal host's converter
// and the web edition's screen model both read the stream through it, so they
// always agree on where a character or a sequence begins and ends.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/text.h"

namespace kesimo {

class ConsoleStreamReader {
 public:
  // A sequence longer than this is no command: the rest of it, up to its
  // final byte, is dropped.
  static constexpr std::size_t kMaxSequence = 32;

  // Hands each piece of bytes to the sink, as one of
  //   sink.doubleByte(lead, trail)
  //   sink.loneLeadByte()        a lead byte not followed by a trail byte; the
  //                              byte after it is then taken for itself (so a
  //                              CR or an ESC keeps its meaning)
  //   sink.decoration(b)         ESC and a byte from 0x20 on, other than '['
  //   sink.sequence(text, final) ESC [ and its parameter bytes, then the final byte
  //   sink.singleByte(b)         any other byte: text or a control byte
  // ESC before a control byte is dropped and the control byte kept; a broken
  // sequence is dropped and the byte that broke it taken for itself. A piece
  // may be split over several calls.
  template <class Sink>
  void read(std::string_view bytes, Sink& sink) {
    for (char c : bytes) {
      auto b = static_cast<unsigned char>(c);
      switch (state_) {
        case State::Trail:
          state_ = State::Text;
          if (sjis::isTrailByte(b)) {
            sink.doubleByte(lead_, b);
            continue;
          }
          sink.loneLeadByte();
          break;
        case State::Escape:
          state_ = State::Text;
          if (b == '[') {
            sequence_ = "\x1b[";
            state_ = State::Csi;
            continue;
          }
          if (b >= 0x20) {
            sink.decoration(b);
            continue;
          }
          break;
        case State::Csi:
          if (b >= 0x40 && b <= 0x7E) {
            state_ = State::Text;
            sink.sequence(std::string_view(sequence_), b);
            sequence_.clear();
            continue;
          }
          if (b >= 0x20 && b <= 0x3F) {
            if (sequence_.size() < kMaxSequence) {
              sequence_ += static_cast<char>(b);
            } else {
              sequence_.clear();
              state_ = State::CsiSkip;
            }
            continue;
          }
          sequence_.clear();
          state_ = State::Text;
          break;
        case State::CsiSkip:
          if (b >= 0x20 && b <= 0x7E) {
            if (b >= 0x40) state_ = State::Text;
            continue;
          }
          state_ = State::Text;
          break;
        case State::Text:
          break;
      }
      if (b == 0x1B) {
        state_ = State::Escape;
      } else if (sjis::isLeadByte(b)) {
        lead_ = b;
        state_ = State::Trail;
      } else {
        sink.singleByte(b);
      }
    }
  }

  // The end of the stream: a lead byte still waiting for its trail byte
  // stands alone; an unfinished sequence is dropped.
  template <class Sink>
  void finish(Sink& sink) {
    if (state_ == State::Trail) sink.loneLeadByte();
    sequence_.clear();
    state_ = State::Text;
  }

  // Whether an ESC [ sequence has the console's own form: decimal parameters
  // separated by ";". With a private marker (< = > ?) or an intermediate byte
  // the same final byte is another command on a terminal (ESC [>1u switches
  // the keyboard protocol, ESC [?1m and ESC [>4;2m change key reports), which
  // text from a data file must not reach.
  static bool plainParameters(std::string_view sequence) {
    for (std::size_t i = 2; i < sequence.size(); ++i) {
      char c = sequence[i];
      if (!((c >= '0' && c <= '9') || c == ';')) return false;
    }
    return true;
  }

  // The decimal parameters of an ESC [ sequence with plain parameters (the
  // sequence starts with ESC [): an empty parameter is 0, at most 16 are
  // kept, and a value stops growing once it reaches 10000.
  struct Parameters {
    int values[16] = {};
    int count = 0;
    // Parameter i, or fallback when it is 0 or not given.
    int at(int i, int fallback) const { return i < count && values[i] != 0 ? values[i] : fallback; }
  };
  static Parameters parametersOf(std::string_view sequence) {
    Parameters p;
    if (sequence.size() <= 2) return p;
    p.count = 1;
    for (std::size_t i = 2; i < sequence.size(); ++i) {
      char c = sequence[i];
      if (c == ';') {
        if (p.count < 16) ++p.count;
      } else if (p.count <= 16) {
        int& v = p.values[p.count - 1];
        if (v < 10000) v = v * 10 + (c - '0');
      }
    }
    return p;
  }

 private:
  enum class State { Text, Trail, Escape, Csi, CsiSkip };
  State state_ = State::Text;
  unsigned char lead_ = 0;
  std::string sequence_;
};

}  // namespace kesimo

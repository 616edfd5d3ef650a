// Bytes and arrival times through the input decoder, from a terminal and
// from a pipe. Each input is read as pairs: a byte, then the milliseconds
// until the next one (255: time passes without a byte). The decoder always
// settles within its timeout, every event is well formed, and nothing is
// left waiting once the input has ended.
#include <cstddef>
#include <cstdint>

#include "host/terminal/input_decoder.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void drain(kesimo::InputDecoder& decoder) {
  using kesimo::InputEvent;
  for (int n = 0; decoder.hasEvent(); ++n) {
    KESIMO_FUZZ_CHECK(n < 64);  // no byte makes more than a few events
    InputEvent e = decoder.takeEvent();
    KESIMO_FUZZ_CHECK(e.kind == InputEvent::Kind::Byte || e.kind == InputEvent::Kind::Mouse);
    if (e.kind == InputEvent::Kind::Mouse) {
      KESIMO_FUZZ_CHECK(e.mouse.buttonCode >= 0 && e.mouse.column >= 0 && e.mouse.row >= 0);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using kesimo::InputDecoder;
  if (size == 0) return 0;
  InputDecoder decoder((data[0] & 1) != 0 ? InputDecoder::Source::Terminal : InputDecoder::Source::Pipe);
  std::int64_t now = 1000;
  for (std::size_t i = 1; i < size; i += 2) {
    unsigned char gap = i + 1 < size ? data[i + 1] : 0;
    if (gap == 255) {
      now += data[i];
      decoder.timePassed(now);
    } else {
      decoder.feed(data[i], now);
      now += gap % 64;
    }
    if (decoder.waiting()) {
      std::int64_t left = decoder.millisecondsUntilSettled(now);
      KESIMO_FUZZ_CHECK(left >= 0 && left <= InputDecoder::kSequenceTimeoutMs);
    }
    drain(decoder);
  }
  // Once the timeout has gone by, nothing waits any more.
  decoder.timePassed(now + InputDecoder::kSequenceTimeoutMs);
  KESIMO_FUZZ_CHECK(!decoder.waiting());
  drain(decoder);
  decoder.endOfInput();
  KESIMO_FUZZ_CHECK(!decoder.waiting());
  drain(decoder);
  return 0;
}

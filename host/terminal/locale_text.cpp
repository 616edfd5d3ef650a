/*
 * Carries text from two ostreams to two file descriptors through stream buffers that share one
 * character set converter. Inserted text collects in a buffer's pending string; a newline or a
 * flush sends it through the converter to the descriptor. A failed write comes back as a stream
 * error, which the closing step turns into exit status 1.
 */
#include "host/terminal/locale_text.h"

#include <streambuf>

#include "host/terminal/write_all.h"

namespace kesimo {
namespace {

// How many bytes at the end of text belong to a UTF-8 character that is not
// complete yet.
std::size_t incompleteTail(std::string_view text) {
  // Text ending in E3 81 gives 2: 81 is a continuation byte, E3 announces three bytes and only two
  // are there. Four continuation bytes in a row give 0, so malformed text is not held back.
  std::size_t back = 0;
  while (back < text.size() && back < 4) {
    unsigned char b = static_cast<unsigned char>(text[text.size() - 1 - back]);
    ++back;
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

}  // namespace

// Gathers UTF-8 and writes each complete line, converted, to its descriptor.
class LocaleText::Buffer final : public std::streambuf {
 public:
  Buffer(int fd, TerminalCharset& charset) : fd_(fd), charset_(charset) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    pending_ += traits_type::to_char_type(c);
    if (c == '\n' && !writeOut(pending_.size())) return traits_type::eof();
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    std::size_t lastLine = pending_.rfind('\n');
    if (lastLine != std::string::npos && !writeOut(lastLine + 1)) return 0;
    return n;
  }
  // A flush in mid-character keeps its first bytes pending, so the converter gets the character
  // whole later.
  int sync() override { return writeOut(pending_.size() - incompleteTail(pending_)) ? 0 : -1; }

 private:
  bool writeOut(std::size_t length) {
    if (length == 0) return true;
    bool ok = writeAll(fd_, charset_.encode(std::string_view(pending_).substr(0, length)));
    // Erased even when the write failed, so a later flush does not send the same text again.
    pending_.erase(0, length);
    return ok;
  }

  int fd_;
  TerminalCharset& charset_;
  std::string pending_;
};

LocaleText::LocaleText(int outFd, int errFd)
    : charset_(TerminalCharset::chooseFor(TerminalCharset::localeCodeset())),
      outBuffer_(std::make_unique<Buffer>(outFd, charset_)),
      errBuffer_(std::make_unique<Buffer>(errFd, charset_)),
      out_(std::make_unique<std::ostream>(outBuffer_.get())),
      err_(std::make_unique<std::ostream>(errBuffer_.get())) {}

LocaleText::~LocaleText() {
  // Destroying a std::ostream does not flush it, so an unfinished last line goes out here.
  out_->flush();
  err_->flush();
}

std::ostream& LocaleText::out() { return *out_; }
std::ostream& LocaleText::err() { return *err_; }

int LocaleText::finish(int status, std::string_view programName) {
  out_->flush();
  if (!*out_) {
    *err_ << programName << ": 書き出せません (cannot write the text)\n";
    status = 1;
  }
  err_->flush();
  return status;
}

}  // namespace kesimo

// The rules of a text line, as a table of files and the lines read from them
// (as kept). Both readers of the rules run it: TextLines on bytes in memory
// (text_lines_test.cpp) and Files::readTextLine on a file read through a
// buffer (files_test.cpp).
#pragma once

#include <string>
#include <vector>

#include "text/text.h"
#include "text/text_lines.h"

namespace kesimo::testing {

struct TextLineCase {
  const char* what;
  std::string content;
  std::vector<std::string> lines;
};

inline std::vector<TextLineCase> textLineCases() {
  const std::string x1024(1024, 'x');
  const std::string sjisA = sjis::fromUtf8("あ");
  return {
      {"CR LF", "abc\r\ndef\r\n", {"abc", "def"}},
      {"LF only", "abc\ndef\n", {"abc", "def"}},
      {"last line without line break", "abc\r\ndef", {"abc", "def"}},
      {"empty line in the middle", "abc\r\n\r\ndef\r\n", {"abc", "", "def"}},
      {"a line of a lone CR is empty", "abc\n\r\ndef", {"abc", "", "def"}},
      {"Ctrl-Z at the end", "abc\r\n\x1a", {"abc"}},
      {"Ctrl-Z and NUL behind a line", std::string("abc\x1a\0\r\ndef\n", 11), {"abc", "def"}},
      {"last piece of only line-end bytes", std::string("abc\n\r\0\x1a", 7), {"abc"}},
      {"Ctrl-Z alone on a line before more lines", "abc\n\x1a\ndef", {"abc", "", "def"}},
      {"CR inside a line stays", "a\rb\n", {"a\rb"}},
      {"empty file", "", {}},
      {"line of exactly 1024 bytes", x1024 + "\r\nnext\r\n", {x1024, "next"}},
      {"a lone lead byte at byte 1024 of a line that long stays", std::string(1023, 't') + "\x82\nnext",
       {std::string(1023, 't') + "\x82", "next"}},
      {"... and of a last line that long", std::string(1023, 's') + "\x82", {std::string(1023, 's') + "\x82"}},
      {"a double-byte character ending at byte 1024 stays", std::string(1022, 'v') + sjisA + "\n",
       {std::string(1022, 'v') + sjisA}},
      {"long line shortened, rest of it dropped", std::string(1500, 'y') + "tail\r\nnext\r\n",
       {std::string(1024, 'y'), "next"}},
      {"long line shortened without splitting a character", std::string(1023, 'z') + sjisA + "zz\nnext",
       {std::string(1023, 'z'), "next"}},
      {"CR kept at byte 1024 of a long line is dropped", std::string(1023, 'u') + "\r" + "more\n",
       {std::string(1023, 'u')}},
      {"long last line without line break", std::string(3000, 'w'), {std::string(1024, 'w')}},
      // A line is read for kLineReadLimit bytes at most: without its LF by
      // then, the file ends there.
      {"LF right after the read limit's bytes", std::string(kLineReadLimit, 'r') + "\nnext\n",
       {std::string(1024, 'r'), "next"}},
      {"a line past the read limit ends the file", std::string(kLineReadLimit + 1, 'r') + "\nnext\n",
       {std::string(1024, 'r')}},
      {"NUL bytes past the read limit are the end of the file",
       std::string(kLineReadLimit + 4096, '\0') + "\nnext\n", {}},
  };
}

}  // namespace kesimo::testing

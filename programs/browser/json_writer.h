// Writes the JSON texts the module answers the page with: objects and arrays
// of strings (UTF-8), integers and booleans, escaped as JSON wants.
//   JsonWriter json;
//   json.beginObject().key("ok").value(true).key("name").value(name).endObject();
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace kesimo {

class JsonWriter {
 public:
  JsonWriter& beginObject() { return open('{'); }
  JsonWriter& endObject() { return close('}'); }
  JsonWriter& beginArray() { return open('['); }
  JsonWriter& endArray() { return close(']'); }

  JsonWriter& key(std::string_view name) {
    separate();
    string(name);
    out_ += ':';
    afterKey_ = true;
    return *this;
  }
  JsonWriter& value(std::string_view utf8) {
    separate();
    string(utf8);
    return *this;
  }
  JsonWriter& value(const char* utf8) { return value(std::string_view(utf8 == nullptr ? "" : utf8)); }
  JsonWriter& value(const std::string& utf8) { return value(std::string_view(utf8)); }
  JsonWriter& value(long long number) {
    separate();
    out_ += std::to_string(number);
    return *this;
  }
  JsonWriter& value(int number) { return value(static_cast<long long>(number)); }
  JsonWriter& value(bool truth) {
    separate();
    out_ += truth ? "true" : "false";
    return *this;
  }

  // A whole value another writer made.
  JsonWriter& value(const JsonWriter& inner) {
    separate();
    out_ += inner.text();
    return *this;
  }

  const std::string& text() const { return out_; }

 private:
  JsonWriter& open(char bracket) {
    separate();
    out_ += bracket;
    first_.push_back(true);
    return *this;
  }
  JsonWriter& close(char bracket) {
    if (!first_.empty()) first_.pop_back();
    out_ += bracket;
    return *this;
  }
  // A comma before every member or element but the first, none after a key.
  void separate() {
    if (afterKey_) {
      afterKey_ = false;
      return;
    }
    if (first_.empty()) return;
    if (!first_.back()) out_ += ',';
    first_.back() = false;
  }
  void string(std::string_view utf8) {
    out_ += '"';
    for (char ch : utf8) {
      auto c = static_cast<unsigned char>(ch);
      if (c == '"' || c == '\\') {
        out_ += '\\';
        out_ += ch;
      } else if (c == '\n') {
        out_ += "\\n";
      } else if (sjis::isControlByte(c)) {
        out_ += "\\u" + ascii::hexDigits(c, 4, true);
      } else {
        out_ += ch;
      }
    }
    out_ += '"';
  }

  std::string out_;
  std::vector<bool> first_;
  bool afterKey_ = false;
};

}  // namespace kesimo

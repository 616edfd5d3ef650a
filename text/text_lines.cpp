#include "text/text_lines.h"

#include "text/text.h"

namespace kesimo {
namespace textline {

std::string_view withoutLineEnd(std::string_view line) {
  while (!line.empty() && isLineEndByte(line.back())) line.remove_suffix(1);
  return line;
}

std::size_t keptLength(std::string_view first, bool cut) {
  if (cut && !first.empty()) {
    std::size_t pos = 0;
    while (pos + sjis::charLength(first, pos) < first.size()) pos += sjis::charLength(first, pos);
    if (sjis::isLeadByte(first[pos]) && pos + 1 == first.size()) first.remove_suffix(1);
  }
  return withoutLineEnd(first).size();
}

}  // namespace textline

TextLine TextLines::next() {
  if (!atEnd_ && position_ < data_.size()) {
    // The LF is looked for in the line's first kLineReadLimit bytes only;
    // without one there, the line is the last, cut at that length.
    std::string_view rest = data_.substr(position_);
    std::size_t lf = rest.substr(0, kLineReadLimit + 1).find('\n');
    bool last = lf == std::string_view::npos;
    std::string_view raw = last ? rest.substr(0, kLineReadLimit) : rest.substr(0, lf);
    position_ = last ? data_.size() : position_ + lf + 1;
    bool cut = raw.size() > kLineLimit;
    std::string_view first = raw.substr(0, cut ? kLineLimit : raw.size());
    std::string_view kept = first.substr(0, textline::keptLength(first, cut));
    if (!(last && kept.empty())) return {kept, textline::withoutLineEnd(raw), ++number_, true};
  }
  atEnd_ = true;
  return {{}, {}, number_ + 1, false};
}

}  // namespace kesimo

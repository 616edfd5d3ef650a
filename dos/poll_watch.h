// Sees when a program does nothing but poll for input. Its loops ask for a
// key (and read the mouse) again and again; once a loop comes back to a poll
// it has already made, with nothing else done since (no output, no pause, no
// clock reading, no file or printer operation, no input found), nothing can
// change until input arrives, so that poll may wait for the next input event
// without a timeout instead of waking up every few milliseconds. A run of
// different polls one after the other (looking for keys, then waiting for
// the buttons to be up) keeps its short waits, so it ends at once when
// nothing is there.
//
// The terminal, the files and the input tell it what happens; the input asks
// it how long a poll may wait. A poll is known by the place in the program
// that makes it.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>

#if defined(__has_builtin)
#if __has_builtin(__builtin_COLUMN)
#define KESIMO_POLL_SITE_BUILTINS 1
#endif
#endif
#ifndef KESIMO_POLL_SITE_BUILTINS
#include <source_location>
#endif

namespace kesimo {

// Where in the program a poll is made: a default argument of the polls, so
// it names the place that calls them.
struct PollSite {
  const char* file = "";
  unsigned line = 0;
  unsigned column = 0;
#ifdef KESIMO_POLL_SITE_BUILTINS
  constexpr PollSite(const char* f = __builtin_FILE(), unsigned l = __builtin_LINE(), unsigned c = __builtin_COLUMN())
      : file(f), line(l), column(c) {}
#else
  constexpr PollSite(std::source_location s = std::source_location::current())
      : file(s.file_name()), line(s.line()), column(s.column()) {}
#endif
};

class PollWatch {
 public:
  // Something other than a poll happened: output, a pause, the clock, a file.
  void activity() { count_ = 0; }
  // A poll found input (a key, a mouse report or the end of the input).
  void inputArrived() { count_ = 0; }
  // A poll at `where` found nothing.
  void emptyPoll(const PollSite& where) {
    if (!seen(where) && count_ < sites_.size()) sites_[count_++] = where;
  }
  // True when the poll at `where` was made before and nothing but polls
  // found nothing since: the program polls in a loop.
  bool onlyPolling(const PollSite& where) const { return seen(where); }

 private:
  bool seen(const PollSite& where) const {
    for (std::size_t i = 0; i < count_; ++i) {
      const PollSite& s = sites_[i];
      if (s.line == where.line && s.column == where.column && std::strcmp(s.file, where.file) == 0)
        return true;
    }
    return false;
  }

  std::array<PollSite, 16> sites_{};
  std::size_t count_ = 0;
};

}  // namespace kesimo

// DOS file name rules as pure functions of Shift-JIS text: which names and
// directory paths are well formed, where a path splits into directory and
// name, wildcard matching for the directory search and the order in which
// the search delivers names.
//
// Every scan here steps over whole characters, so a trail byte that happens
// to be "\" (0x5C, as in "ソ" = 0x83 0x5C) never counts as a separator.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kesimo::dos {

// Longest file name or directory path that the checks accept.
inline constexpr std::size_t kMaxPathBytes = 63;

// A character allowed in a base name or extension: letters, digits, the
// symbols ! # $ % & ' ( ) - ^ { } ~ _ @, half-width katakana and double-byte
// characters; never a word separator of the command line. pos must be the
// start of a character; length receives its length in bytes.
bool allowedCharAt(std::string_view text, std::size_t pos, std::size_t& length);

// A base name of 1 to 8 bytes, optionally "." and an extension of 1 to 3.
bool nameValid(std::string_view name);
// What keeps a name from being one; None when it is. A name with several
// faults gives the first one found, reading from the start.
enum class NameFault { None, Character, SecondDot, NoBase, LongBase, NoExtension, LongExtension };
struct NameCheck {
  NameFault fault = NameFault::None;
  std::size_t position = 0;    // Character: where the character that is not allowed begins
  std::size_t baseLength = 0;  // the bytes before the "." (all of them without one)
};
NameCheck checkName(std::string_view name);
// The same, with the length of the base name (the bytes before the ".").
bool nameValid(std::string_view name, std::size_t& baseLength);
// Drive, directories and file name, at most 63 bytes.
bool fileNameValid(std::string_view text);
// Drive and/or directories, at most 63 bytes; may end in "\".
bool directoryPathValid(std::string_view text);

// Offset of the first single-byte character c (never a trail byte); npos
// when there is none.
std::size_t findChar(std::string_view text, char c);

// Offset just behind the last ":" or "\" (0 when there is none): the
// directory part is text[0, offset), the name part the rest.
std::size_t nameOffset(std::string_view text);

// Base name and extension: split at the first "." (the entries "." and ".."
// are a base name without extension).
struct NameParts {
  std::string_view base;
  std::string_view extension;
};
NameParts splitName(std::string_view name);

// Matches one part (base or extension) against a pattern part: "*" matches
// the rest, "?" one character (or nothing once the name has ended, as DOS's
// blank-padded names behave), anything else itself, ASCII letters without
// regard to case.
bool partMatches(std::string_view pattern, std::string_view part);
// Matches a whole name against a search pattern ("*.VE*", "VEX.DAT", "*.*").
bool nameMatches(std::string_view pattern, std::string_view name);

// ASCII lower-case letters raised to upper case, double-byte characters left
// alone (their trail bytes may look like letters).
std::string foldCase(std::string_view text);
// The same into a caller's buffer (kept from name to name) when there is a
// letter to raise: true then; false, and folded left alone, when the text
// has no lower-case letter.
bool foldCase(std::string_view text, std::string& folded);

// The first bytes of text, at most maxBytes, never ending inside a
// double-byte character.
std::string_view cutToBytes(std::string_view text, std::size_t maxBytes);

// The one conversion between a host's file name (UTF-8) and its DOS form
// (Shift-JIS). fromHostName fails when the name has no Shift-JIS form, or
// when that form would not lead back to the same host name (a character of
// two Unicode forms, such as 〜 and ～, has one code): such a name cannot be
// reached by its DOS name, so folder listings leave it out.
bool fromHostName(std::string_view hostName, std::string& dosName);
// The host form of one Shift-JIS name component; false when it has none or
// would not stay one component on the host.
bool toHostName(std::string_view dosName, std::string& hostName);

}  // namespace kesimo::dos

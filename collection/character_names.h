// The names of the characters that show nothing where they stand (controls,
// blanks other than the two Shift-JIS has, joiners, direction marks,
// variation selectors, combining marks), so that a message can name a
// character the reader cannot see: "U+200B ZERO WIDTH SPACE".
#pragma once

#include <string>

namespace kesimo::collection {

// "U+XXXX" and the character's Unicode name (the control characters by
// their name aliases, with the Ctrl key that types them) for a character
// that shows nothing; "U+XXXX" alone for one of those whose name is not
// listed; empty for a character that shows itself.
std::string invisibleCharacterName(char32_t cp);

}  // namespace kesimo::collection

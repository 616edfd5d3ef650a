// Which files are question collections: a name with an extension beginning
// VE (in either case), the files the chooser's search pattern finds. The
// chooser's listing, `vexc --check` of a folder and the web edition's own
// collections all ask this one rule.
#pragma once

#include <string_view>

namespace kesimo::collection {

// The directory search for a folder's collections ("*.VE*").
inline constexpr std::string_view kCollectionPattern = "*.VE*";

// Whether a DOS name (Shift-JIS) matches the collection pattern.
bool isCollectionName(std::string_view dosName);
// Whether a host name (UTF-8) is meant for a collection: its last extension
// is one the pattern finds. Such a name may still be no DOS name (two dots,
// too long, a character without a Shift-JIS form); the chooser leaves it out
// and `vexc --check` says why.
bool meantForCollection(std::string_view hostName);

}  // namespace kesimo::collection

#include "collection/collection_names.h"

#include "text/dos_names.h"

namespace kesimo::collection {

bool isCollectionName(std::string_view dosName) { return dos::nameMatches(kCollectionPattern, dosName); }

bool meantForCollection(std::string_view hostName) {
  std::size_t dot = hostName.rfind('.');
  // Only the last extension counts: the name from its last "." on.
  return dot != std::string_view::npos && isCollectionName(hostName.substr(dot));
}

}  // namespace kesimo::collection

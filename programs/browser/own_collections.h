// The own genre's collections as the module's other parts store them: the
// one way a collection is put in the own genre (kesimo_store_collection's).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kesimo::web {

// The host name (with .VEX) that `nameUtf8` (a file's name or a title) gives
// a collection in the own genre; empty when nothing of it makes a DOS name.
std::string ownCollectionName(const char* nameUtf8);
bool ownCollectionThere(const std::string& name);

// Stores a collection (bytes; none: unreadable) in the own genre, converted
// and checked as an upload is: over the own collection `overUtf8` when one
// is named, otherwise as a new one named after `nameUtf8` (the next free
// name when that one is taken: "taken" then names it), unless an own
// collection holds these very bytes already ("already"). JSON: {ok, name,
// taken, already, namesUsedUp, findings}, as kesimo_store_collection says.
const char* storeOwnCollection(std::optional<std::string_view> bytes, const char* nameUtf8, const char* overUtf8);

}  // namespace kesimo::web

// Which names are collections, for DOS names and for host names.
#include <gtest/gtest.h>

#include "collection/collection_names.h"

namespace kesimo::collection {
namespace {

TEST(CollectionNames, TheExtensionBeginsWithVeInEitherCase) {
  struct Case {
    const char* name;
    bool dosName;  // isCollectionName
    bool hostName;  // meantForCollection
  };
  const Case cases[] = {
      {"SANSU.VEX", true, true},    {"kuku.vet", true, true},     {"A.VE", true, true},
      {"A.V", false, false},        {"A.VAX", false, false},      {"VEX", false, false},
      {"A.XVE", false, false},      {"VEX.DAT", false, false},    {"\x82\xB3.VEX", true, true},
      {"A.B.VEX", false, true},     // a host name with two dots: only its last extension counts
      {"A.VEX.TXT", true, false},   // a DOS name's extension begins at its first dot
      {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isCollectionName(c.name), c.dosName);
    EXPECT_EQ(meantForCollection(c.name), c.hostName);
  }
}

}  // namespace
}  // namespace kesimo::collection

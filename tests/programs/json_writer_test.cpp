/*
 * Builds a nested document through chained calls and compares its exact text, commas and escapes
 * included, with one finished writer spliced in as a value.
 */
#include "programs/browser/json_writer.h"

#include <gtest/gtest.h>

namespace kesimo {
namespace {

TEST(JsonWriter, NestsAndEscapes) {
  JsonWriter inner;
  inner.beginArray().value(1).value(-2).beginObject().endObject().endArray();
  JsonWriter json;
  json.beginObject()
      .key("ok").value(true)
      .key("name").value("どうぶつ\"1\"\\.VEX")
      .key("text").value(std::string("a\nb\tc\x01\x7f", 7))
      .key("list").value(inner)
      .key("empty").beginArray().endArray()
      .endObject();
  EXPECT_EQ(json.text(),
            "{\"ok\":true,\"name\":\"どうぶつ\\\"1\\\"\\\\.VEX\",\"text\":\"a\\nb\\u0009c\\u0001\\u007f\","
            "\"list\":[1,-2,{}],\"empty\":[]}");
}

}  // namespace
}  // namespace kesimo

// Bounded JSON reading: deep documents are refused before they can exhaust the stack, and error lines
// quote only a short piece of the input.
#include <gtest/gtest.h>

#include "engine/core/JsonRead.h"

using namespace engine;

namespace {

std::string Nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonReadTest, DocumentsWithinTheDepthBoundParse) {
  std::string error;
  auto doc = ParseJsonBounded<nlohmann::ordered_json>(R"({"b": [1, {"c": null}], "a": 2})", error);
  ASSERT_TRUE(doc.has_value()) << error;
  EXPECT_EQ(doc->dump(), R"({"b":[1,{"c":null}],"a":2})");  // field order kept
  EXPECT_TRUE(ParseJsonBounded<nlohmann::json>(Nested(kMaxJsonDepth), error).has_value()) << error;
}

TEST(JsonReadTest, BadDocumentsGiveOneShortLine) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {Nested(kMaxJsonDepth + 1), "nested deeper than 64 levels"},
      {Nested(300000), "nested deeper than 64 levels"},
      {"[1e400]", "number overflow"},
      {"{\"a\": " + std::string(100000, 'x'), "syntax error"},
      {"", "unexpected end of input"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseJsonBounded<nlohmann::json>(c.text, error).has_value()) << c.expected;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_LE(error.size(), 200u) << error;
  }
}

TEST(JsonReadTest, ClipForMessageCutsLongInput) {
  EXPECT_EQ(ClipForMessage("short"), "short");
  EXPECT_EQ(ClipForMessage(std::string(500, 'x'), 10), std::string(10, 'x') + "...");
}

}  // namespace

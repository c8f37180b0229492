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

// The bound counts the containers a value, a key or a container sits in: 64 may be open around
// nothing, but not around anything more.
TEST(JsonReadTest, TheDepthBoundCountsOpenContainers) {
  auto arrays = [](size_t open, const std::string& inside) {
    return std::string(open, '[') + inside + std::string(open, ']');
  };
  auto objects = [](size_t open, const std::string& inside) {
    std::string text;
    for (size_t i = 0; i < open; ++i) text += i + 1 < open ? "{\"a\": " : "{";
    return text + inside + std::string(open, '}');
  };
  struct Case {
    std::string name, text;
    bool accepted;
  };
  const Case cases[] = {
      {"63 arrays around a number", arrays(63, "1"), true},
      {"64 arrays around a number", arrays(64, "1"), false},
      {"64 arrays around an empty object", arrays(64, "{}"), false},
      {"64 objects, the innermost empty", objects(64, ""), true},
      {"64 objects around a key", objects(64, "\"b\": 1"), false},
      {"63 objects around a key", objects(63, "\"b\": 1"), true},
      {"side by side, never deep", "[" + arrays(63, "") + "," + arrays(63, "") + "]", true},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(ParseJsonBounded<nlohmann::json>(c.text, error).has_value(), c.accepted) << c.name << ": " << error;
    EXPECT_EQ(ParseJsonBounded<nlohmann::ordered_json>(c.text, error).has_value(), c.accepted) << c.name;
    if (!c.accepted) EXPECT_NE(error.find("nested deeper than 64 levels"), std::string::npos) << c.name << ": " << error;
  }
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
      {"{\"a\": 1} trailing", "syntax error"},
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

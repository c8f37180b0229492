// Bounded JSON reading: deep documents are refused before they can exhaust the stack, and error lines
// quote only a short piece of the input.
#include <gtest/gtest.h>

#include <random>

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
    if (!c.accepted)
      EXPECT_NE(error.find("nested deeper than 64 levels"), std::string::npos) << c.name << ": " << error;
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

// What the library's own parser makes of `text` through the same bounded builder: the document, or
// the error line.
template <class J>
std::pair<std::optional<J>, std::string> LibraryRead(const std::string& text) {
  try {
    J document;
    detail::BoundedDocumentBuilder<J> builder(document, kMaxJsonDepth);
    J::sax_parse(text.begin(), text.end(), &builder);
    return {std::move(document), ""};
  } catch (const detail::JsonTooDeep&) {
    return {std::nullopt, detail::TooDeepMessage(kMaxJsonDepth)};
  } catch (const std::exception& e) {
    return {std::nullopt, detail::DescribeParseError(e)};
  }
}

// Equal values of the same kinds throughout: 1 and 1.0, or an unsigned and a signed 1, compare equal
// but are not the same document.
template <class J>
void ExpectSameDocument(const J& ours, const J& library, const std::string& where) {
  ASSERT_EQ(ours.type(), library.type()) << where << ": " << ours.dump() << " vs " << library.dump();
  ASSERT_EQ(ours, library) << where;
  ASSERT_EQ(ours.dump(), library.dump()) << where;
  if (ours.is_structured()) {
    ASSERT_EQ(ours.size(), library.size()) << where;
    auto theirs = library.begin();
    for (auto it = ours.begin(); it != ours.end(); ++it, ++theirs) ExpectSameDocument(*it, *theirs, where);
  }
}

template <class J>
void ExpectAsLibrary(const std::string& text, const std::string& where) {
  std::string error;
  const std::optional<J> ours = ParseJsonBounded<J>(text, error);
  auto [library, library_error] = LibraryRead<J>(text);
  ASSERT_EQ(ours.has_value(), library.has_value()) << where << ": " << error << library_error;
  if (ours) ExpectSameDocument(*ours, *library, where);
  else EXPECT_EQ(error, library_error) << where;
}

template <class J>
bool QuickReaderTakes(const std::string& text) {
  J document;
  detail::BoundedDocumentBuilder<J> builder(document, kMaxJsonDepth);
  try {
    return detail::PlainJsonReader(text, builder).Read();
  } catch (const detail::JsonTooDeep&) {
    return false;
  }
}

// The quick reader takes the documents our tools write and leaves the rest to the library; either
// way the document, or the error line, is the library's own.
TEST(JsonReadTest, TheQuickReaderReadsAsTheLibraryDoes) {
  struct Case {
    std::string text;
    bool quick;  // the quick reader takes it
  };
  const Case cases[] = {
      {R"({"bones": [{"name": "root", "x": -1.5, "scale": 1e2}], "ok": true, "none": null, "off": false})", true},
      {" \t\r\n [ 0 , -0 , 7 , -7 , 123456789012345678 , -123456789012345678 ] \n", true},
      {"[0.1, -0.0, 1E-2, 2.5e+3, 1e308, 5e-324, 3.0, 1.7976931348623157e308]", true},
      {R"(["a\"b", "\\", "\/", "\b\f\n\r\t", ""])", true},
      {R"({"a": 1, "b": {"c": [[], {}]}, "a": 2})", true},
      {"\"just a string\"", true},
      {"12", true},
      {"[1234567890123456789, 18446744073709551615, -9223372036854775808, 99999999999999999999]", false},
      {"[1e-400]", false},
      {"[1e400]", false},
      {R"(["\u00e9", "\ud83d\ude00"])", false},
      {"[\"caf\xc3\xa9\"]", false},
      {"\xef\xbb\xbf{\"bom\": 1}", false},
      {"[\"bad \xff byte\"]", false},
      {"[\"tab\tinside\"]", false},
      {"[01]", false},
      {"[1.]", false},
      {"[.5]", false},
      {"[1e]", false},
      {"[-]", false},
      {"[+1]", false},
      {"[1,]", false},
      {R"({"a" 1})", false},
      {R"({"a": 1,})", false},
      {"{1: 2}", false},
      {"[tru]", false},
      {"[nulll]", false},
      {"[1] [2]", false},
      {"", false},
      {"   ", false},
      {"[\"open", false},
      {"[\"\\x\"]", false},
      {"// comment\n1", false},
      {Nested(kMaxJsonDepth + 1), false},
      {Nested(kMaxJsonDepth), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    EXPECT_EQ(QuickReaderTakes<nlohmann::json>(c.text), c.quick);
    ExpectAsLibrary<nlohmann::json>(c.text, "json");
    ExpectAsLibrary<nlohmann::ordered_json>(c.text, "ordered_json");
  }
}

// Damaged copies of a document like our content files, each read both ways: a byte changed, dropped
// or doubled, or the text cut short.
TEST(JsonReadTest, DamagedDocumentsReadAsTheLibraryReadsThem) {
  const std::string good =
      R"({"animations": [{"bones": {"woofer": {"scale": [{"curve": "easeOut", "time": 0.0, "x": 1.01, "y": 0.99},)"
      R"( {"curve": [0.42, 0, 0.58, 1], "time": 0.5, "x": -12, "y": 3e-2}]}}, "duration": 2.0, "name": "Idle"}],)"
      R"( "slots": [{"name": "cone", "color": "ff00ffaa", "visible": true, "parent": null}], "count": 18})";
  ExpectAsLibrary<nlohmann::json>(good, "the sound document");
  const std::string alphabet = "{}[]\":,.-+eE0123456789 \\tnulrfas\x01\x80";
  std::mt19937 random(17);
  for (int round = 0; round < 3000; ++round) {
    std::string text = good;
    const size_t at = random() % text.size();
    switch (random() % 4) {
      case 0: text[at] = alphabet[random() % alphabet.size()]; break;
      case 1: text.erase(at, 1); break;
      case 2: text.insert(at, 1, text[at]); break;
      default: text.resize(at); break;
    }
    ExpectAsLibrary<nlohmann::json>(text, text);
    if (HasFatalFailure()) return;
  }
}

TEST(JsonReadTest, ClipForMessageCutsLongInput) {
  EXPECT_EQ(ClipForMessage("short"), "short");
  EXPECT_EQ(ClipForMessage(std::string(500, 'x'), 10), std::string(10, 'x') + "...");
}

}  // namespace

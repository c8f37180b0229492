// A missing or broken list of house advertisements is one line naming the file and what is wrong
// with it, and the networks serve a plain creative instead.
#include "services/ads/Creatives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/TempDir.h"

namespace {

TEST(CreativesTest, ABrokenListIsOneLineWithItsCauseAndAPlainCreative) {
  struct Case {
    const char* name;
    const char* text;      // null: no file
    std::string expected;  // the line after "<file>: "
  };
  const Case cases[] = {
      {"no file", nullptr, "cannot be read; the advertisements show plain creatives"},
      {"not JSON", "{\"creatives\": [", "not valid JSON: [json.exception.parse_error.101] parse error"},
      {"too deep", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
       "not valid JSON: nested deeper than 64 levels; the advertisements show plain creatives"},
      {"no list", "{\"creatives\": []}",
       "needs a non-empty \"creatives\" list; the advertisements show plain creatives"},
      {"an entry that is no object", "{\"creatives\": [3]}", "creatives[0] must be an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testutil::TempDir dir;
    std::filesystem::create_directories(dir.path() / "ads");
    if (c.text) std::ofstream(dir.path() / "ads/creatives.json") << c.text;
    std::vector<std::string> errors;
    services::CreativeBook book = services::LoadCreatives(dir.path(), errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with((dir.path() / "ads/creatives.json").string() + ": " + c.expected)) << errors[0];
    EXPECT_EQ(errors[0].find("not valid JSON: not valid JSON"), std::string::npos) << errors[0];
    ASSERT_EQ(book.creatives.size(), 1u);
    EXPECT_TRUE(book.creatives[0].poster.empty());
  }
}

}  // namespace

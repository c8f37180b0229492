// The generated content obeys the catalogue's rules as the game will read it: clips, verse timing,
// skeletons, pictures, and no clipping when a theme's loudest seven performers play together.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/core/Log.h"
#include "game/data/CatalogueCheck.h"
#include "game/data/CatalogueLoader.h"
#include "game/data/ClipCheck.h"
#include "game/data/ContentCheck.h"

namespace {

namespace fs = std::filesystem;

class ContentRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetPrintToStderr(false);
    ContentFileChecker files = MakeContentFileChecker(ARTGEN_CONTENT_OUT);
    std::vector<std::string> errors;
    catalogue = LoadCatalogue(ARTGEN_CATALOGUE, &errors, &files);
    ASSERT_TRUE(catalogue) << (errors.empty() ? "" : errors.front());
  }
  std::optional<Catalogue> catalogue;
};

TEST_F(ContentRulesTest, TheRealContentPassesEveryRule) {
  std::vector<std::string> problems;
  EXPECT_TRUE(CheckCatalogue(*catalogue, problems, nullptr));
  EXPECT_TRUE(CheckGeneratedContent(*catalogue, ARTGEN_CONTENT_OUT, problems));
  EXPECT_TRUE(CheckClips(*catalogue, ARTGEN_CONTENT_OUT, problems));
  for (auto& p : problems) ADD_FAILURE() << p;
}

// A copy of the content with one verse clip cut short, one far longer than cycle and tail, and one
// missing: each is reported by name.
TEST_F(ContentRulesTest, ShortLongAndMissingClipsAreReported) {
  fs::path copy = fs::temp_directory_path() / ("mixstage-content-" + std::to_string(::getpid()));
  fs::remove_all(copy);
  fs::copy(ARTGEN_CONTENT_OUT, copy, fs::copy_options::recursive);
  fs::remove(copy / "audio" / "blue2.ogg");
  // Valid 48 kHz clips of the wrong length in place of 4.8 s verses: the click and the menu music.
  for (auto [from, to] : {std::pair{"click", "Brown"}, std::pair{"bgm", "Navi1"}}) {
    std::ifstream in(copy / "audio" / (std::string(from) + ".ogg"), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(copy / "audio" / (std::string(to) + ".ogg"), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }
  std::vector<std::string> problems;
  EXPECT_FALSE(CheckClips(*catalogue, copy, problems));
  fs::remove_all(copy);
  auto has = [&](const std::string& fragment) {
    for (auto& p : problems)
      if (p.find(fragment) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("blue2.ogg: missing"));
  EXPECT_TRUE(has("clip Brown lasts 2880 frames, the theme's cycle is 230400 plus at most a 4800-frame tail"));
  EXPECT_TRUE(has("clip Navi1 lasts 921600 frames"));
  EXPECT_FALSE(has("clip Navi2 lasts")) << "a verse with its tail is within the rule";
}

// The master limiter holds the loudest seven of every theme under full scale with a light touch.
TEST_F(ContentRulesTest, LoudestSevenOfEveryThemeStayUnderFullScale) {
  for (auto& card : catalogue->Thumbs->GetAllData())
    for (int verse : {1, 2}) {
      StageMix mix = LoudestSevenMix(*catalogue, card->Theme, verse, ARTGEN_CONTENT_OUT);
      EXPECT_GT(mix.peak, 0.3f) << card->Name << " verse " << verse << ": clips missing or silent";
      EXPECT_LT(mix.limited_peak, 0.9f) << card->Name << " verse " << verse;
      EXPECT_LE(mix.limiting_db, kMostLimitingDb) << card->Name << " verse " << verse;
    }
}

}  // namespace

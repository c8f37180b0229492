// The generated content obeys the catalogue's rules as the game will read it: clips, verse timing,
// skeletons, pictures, and no clipping when a theme's loudest seven performers play together.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "game/data/CatalogueCheck.h"
#include "game/data/CatalogueLoader.h"
#include "game/data/ClipCheck.h"
#include "game/data/ContentCheck.h"
#include "musicgen/Ogg.h"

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
    std::ofstream(copy / "audio" / (std::string(to) + ".ogg"), std::ios::binary)
        .write(bytes.data(), std::streamsize(bytes.size()));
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

// A phone's speaker plays what lies above 4 kHz as hiss: in every theme, whichever seven performers
// the player puts on the stage, at most 8 % of the band's energy lies there. Measured on the decoded
// clips, for the seven whose mix is brightest.
class HissTest : public ContentRulesTest, public ::testing::WithParamInterface<ThemeEnum> {};

TEST_P(HissTest, NoSevenPerformersOfTheThemeHissOnAPhone) {
  for (int verse : {1, 2}) {
    const HissMix mix = BrightestSevenMix(*catalogue, GetParam(), verse, ARTGEN_CONTENT_OUT);
    ASSERT_EQ(mix.clips.size(), 7u) << "verse " << verse << ": clips missing";
    EXPECT_LE(mix.share, kMostHissShare) << "verse " << verse << ": " << ::testing::PrintToString(mix.clips);
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, HissTest,
                         ::testing::Values(ThemeEnum::Theme1, ThemeEnum::Theme2, ThemeEnum::Theme3, ThemeEnum::Theme4,
                                           ThemeEnum::Theme5, ThemeEnum::Theme6),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

// A hissing clip is found wherever it sits in the palette, and the check names the theme, the seven
// and the verse: Theme1's kick and snare swapped for a clip of bright noise of the same length.
TEST_F(ContentRulesTest, AHissingClipIsFoundAndNamed) {
  fs::path copy = fs::temp_directory_path() / ("mixstage-hiss-" + std::to_string(::getpid()));
  fs::remove_all(copy);
  fs::copy(ARTGEN_CONTENT_OUT, copy, fs::copy_options::recursive);
  std::vector<int16_t> noise(size_t(234240) * 2);
  uint32_t state = 1;
  int16_t last = 0;
  for (int16_t& s : noise) {  // white noise, differenced: most of it high
    state = state * 1664525u + 1013904223u;
    const int16_t white = int16_t(int32_t(state >> 16) / 8 - 4096);
    s = int16_t(white - last);
    last = white;
  }
  const std::vector<uint8_t> image = musicgen::EncodeOggVorbis(noise, 48000, 2, 0.4f, 3);
  std::ofstream(copy / "audio" / "Brown.ogg", std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  const HissMix mix = BrightestSevenMix(*catalogue, ThemeEnum::Theme1, 1, copy);
  std::vector<std::string> problems;
  EXPECT_FALSE(CheckClips(*catalogue, copy, problems));
  fs::remove_all(copy);
  EXPECT_GT(mix.share, kMostHissShare);
  EXPECT_NE(std::find(mix.clips.begin(), mix.clips.end(), "Brown"), mix.clips.end());
  bool named = false;
  for (const std::string& p : problems)
    named = named || (p.starts_with("Theme1: ") && p.find("Brown") != std::string::npos &&
                      p.find("in verse 1 lies above 4000 Hz") != std::string::npos);
  EXPECT_TRUE(named) << ::testing::PrintToString(problems);
}

}  // namespace

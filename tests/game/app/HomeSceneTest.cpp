// The home scene built from the generated content: the stage opens on its theme with that theme's
// slots, palette, background and cycle length; the layout file's problems are reported, not crashed on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/Audio.h"
#include "engine/audio/OfflineAudioBackend.h"
#include "engine/core/ComponentTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/platform/Settings.h"
#include "engine/platform/TempDir.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/app/Content.h"
#include "game/app/GameComponents.h"
#include "game/app/HomeScene.h"
#include "game/audio/AudioManager.h"
#include "game/data/CharacterConfigSO.h"
#include "game/stage/MidiController.h"
#include "game/ui/ScreenInGame.h"
#include "game/ui/SoundUIItem.h"

namespace {

using mixstage::Content;

constexpr const char* kStage = "Canvas/Screen/ScreenInGame";

class HomeSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetPrintToStderr(false);
    folder = mixstage::FindContentFolder(engine.settings());
    if (!std::filesystem::exists(folder / "catalogue.json")) GTEST_SKIP() << "the content is not built in " << folder;
    std::vector<std::string> errors;
    std::optional<Content> loaded = mixstage::LoadContent(folder, errors);
    ASSERT_TRUE(loaded) << (errors.empty() ? "" : errors.front());
    content = std::move(*loaded);
    mixstage::InstallContentLoaders(engine.resources(), folder);
    log_sink = engine::Log::AddSink([this](const engine::LogLine& line) {
      if (line.level == engine::LogLevel::Error) log_errors.push_back(line.text);
    });
  }
  void TearDown() override { engine::Log::RemoveSink(log_sink); }

  ScreenInGame* Open(ThemeEnum theme) {
    engine.scenes().Register("Home", [this, theme](engine::Scene& s) { mixstage::BuildHomeScene(s, content, theme); });
    scene = engine.scenes().LoadScene("Home");
    engine.StepSimFrame();
    engine::Node* node = Find(kStage);
    return node ? node->GetComponent<ScreenInGame>() : nullptr;
  }
  engine::Node* Find(const std::string& path) { return scene ? scene->Find(path) : nullptr; }

  // Saves go to a folder of the test's own, never to the real data folder.
  testutil::TempDir data;
  engine::Engine engine{engine::EngineConfig{data.path().string(), "home-test-device"}};
  engine::Audio audio{engine, std::make_unique<engine::OfflineAudioBackend>()};
  std::filesystem::path folder;
  Content content;
  engine::Scene* scene = nullptr;
  std::vector<std::string> log_errors;
  int log_sink = 0;
};

// The stage opened on `theme`: its card's background and cycle length, seven slots of the theme on
// the anchors, the palette in catalogue order, everything at the paths scripts use.
class HomeThemeTest : public HomeSceneTest, public ::testing::WithParamInterface<std::pair<ThemeEnum, float>> {};

TEST_P(HomeThemeTest, TheStageOpensOnTheThemeWithItsCardAndSounds) {
  const auto [theme, cycle] = GetParam();
  ScreenInGame* stage = Open(theme);
  ASSERT_NE(stage, nullptr);
  EXPECT_TRUE(stage->IsShowing());
  EXPECT_EQ(stage->CanvasGroup()->alpha, 1.0f);
  EXPECT_EQ(stage->CurrentTheme(), theme);
  EXPECT_FLOAT_EQ(stage->_cycleTime, cycle);
  EXPECT_EQ(stage->_imgBG->sprite, "art/" + std::string(NameOf(theme)) + "/bg.png");
  EXPECT_EQ(stage->_speaker1->current_animation(), "Idle");

  ASSERT_EQ(stage->_midiControllerList.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    const std::string slot = std::string(kStage) + "/_midiPositions/" + std::to_string(i) + "/" + std::to_string(i);
    engine::Node* node = Find(slot);
    ASSERT_NE(node, nullptr) << slot;
    EXPECT_EQ(node->GetComponent<MidiController>(), stage->_midiControllerList[i].get());
    EXPECT_EQ(stage->_midiControllerList[i]->Theme, theme);
    EXPECT_NE(Find(slot + "/_rtAnimation/_goButtons/_btnMute"), nullptr);
    EXPECT_NE(Find(slot + "/FingerDrop"), nullptr);
  }
  auto sounds = content.catalogue.Characters->GetAllDataTheme(theme);
  ASSERT_GE(stage->_soundUIItemList.size(), sounds.size());
  for (size_t i = 0; i < stage->_soundUIItemList.size(); ++i) {
    SoundUIItem* cell = stage->_soundUIItemList[i].get();
    engine::Node* drag = Find(std::string(kStage) + "/_soundUIItemList/" + std::to_string(i) + "/Drag");
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->parent(), cell->node());
    EXPECT_EQ(cell->node()->active_self(), i < sounds.size()) << "cell " << i;
    if (i < sounds.size()) EXPECT_EQ(cell->Index(), sounds[i]->Index);
  }
  EXPECT_TRUE(log_errors.empty()) << log_errors.front();
}

INSTANTIATE_TEST_SUITE_P(Themes, HomeThemeTest,
                         ::testing::Values(std::pair{ThemeEnum::Theme1, 4.8f}, std::pair{ThemeEnum::Theme4, 5.3333335f}),
                         [](const auto& info) { return std::string(NameOf(info.param.first)); });

TEST_F(HomeSceneTest, ThePaletteHasACellForEverySoundOfTheLargestTheme) {
  ScreenInGame* stage = Open(ThemeEnum::Theme1);
  ASSERT_NE(stage, nullptr);
  size_t largest = 0;
  for (std::string_view name : ThemeNames())
    if (auto theme = ThemeFromName(name); theme && *theme != ThemeEnum::none)
      largest = std::max(largest, content.catalogue.Characters->GetAllDataTheme(*theme).size());
  EXPECT_EQ(stage->_soundUIItemList.size(), largest);
  EXPECT_FALSE(stage->_cellItem->node()->active_self());
  // Every clip of the content folder is in the audio manager's tables, the click among them.
  auto* audio_manager = Find("AudioManager")->GetComponent<Framework::AudioManager>();
  EXPECT_NE(audio_manager->GetSoundAudioClip(ESound::click), nullptr);
  EXPECT_NE(audio_manager->GetMusicAudioClip(EMusic::bgm), nullptr);
  for (const auto& sound : content.catalogue.Characters->Characters) {
    EXPECT_NE(audio_manager->GetSoundAudioClip(*SoundFromName(sound->verse1Sound)), nullptr) << sound->verse1Sound;
    EXPECT_NE(audio_manager->GetSoundAudioClip(*SoundFromName(sound->verse2Sound)), nullptr) << sound->verse2Sound;
  }
  EXPECT_TRUE(log_errors.empty()) << log_errors.front();
}

// Copies of the content folder (links to the real files) with one file gone or broken: loading names
// the file and gives nothing. The catalogue's pictures and the stage's own creatures are both checked.
// Setting overrides reach only registered classes, so every class the stage is built of must be one.
TEST_F(HomeSceneTest, EveryComponentOfTheStageIsARegisteredClass) {
  ASSERT_TRUE(Open(ThemeEnum::Theme1));
  const engine::ComponentTypes types = mixstage::GameComponentTypes();
  std::vector<engine::Handle<engine::Component>> all;
  for (engine::Scene* s : engine.scenes().LoadedScenes())
    for (size_t i = 0; i < s->root_count(); ++i) engine::Lifecycle::Collect(s->root(i), all);
  ASSERT_FALSE(all.empty());
  for (auto& component : all)
    if (component) EXPECT_EQ(types.Find(component->TypeName()), component->TypeName());
}

TEST_F(HomeSceneTest, AMissingPictureOrABrokenSkeletonStopsTheLoad) {
  namespace fs = std::filesystem;
  struct Case {
    std::string file;
    bool remove;  // else its content is replaced by a skeleton without bones
  };
  const Case cases[] = {{"art/Theme2/hat_icon.png", true},
                        {"skeletons/Theme3/speaker.json", false},
                        {"art/Theme5/cycle.png", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path copy = fs::temp_directory_path() / ("mixstage-content-" + std::to_string(::getpid()));
    fs::remove_all(copy);
    fs::create_directories(copy);
    fs::create_directory_symlink(folder / "audio", copy / "audio");
    for (const char* file : {"catalogue.json", "layout.json"}) fs::create_symlink(folder / file, copy / file);
    for (const char* part : {"art", "skeletons"})
      for (const auto& entry : fs::recursive_directory_iterator(folder / part)) {
        const fs::path relative = fs::relative(entry.path(), folder);
        if (entry.is_directory())
          fs::create_directories(copy / relative);
        else if (relative != c.file)
          fs::create_symlink(entry.path(), copy / relative);
        else if (!c.remove)
          std::ofstream(copy / relative) << R"({"bones": []})";
      }
    std::vector<std::string> errors;
    EXPECT_FALSE(mixstage::LoadContent(copy, errors));
    fs::remove_all(copy);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find(c.file), std::string::npos) << errors[0];
  }
}

TEST(StageLayoutTest, ProblemsAreReportedBySection) {
  struct Case {
    const char* name;
    std::string text;
    std::string problem;
  };
  const std::string valid_sections = R"("palette": {"first_cell_at": [0, 0], "cell_size": [1, 1], "cell_step": [1, 1], "columns": 5},
    "cycle": {"at": [0, 0], "size": [1, 1]}, "speakers": {"at": [[0, 0], [1, 1]], "skeleton_scale": 1},
    "native": {"at": [0, 0], "size": [1, 1]},
    "buttons": {"size": [1, 1], "_btnHome": [0, 0], "_btnTutorial": [0, 0], "_btnSetting": [0, 0], "_btnReset": [0, 0]})";
  const std::string slot_fields = R"("size": [1, 1], "performer_at": [0, 0], "skeleton_scale": 1, "standby_size": [1, 1], "standby_floor": 0, "controls_at": [0, 0],
    "control_size": [1, 1], "control_step": 1, "remove_big_at": [0, 0], "remove_big_size": [1, 1], "marker_size": [1, 1])";
  const std::string seven = "[[0,0],[0,0],[0,0],[0,0],[0,0],[0,0],[0,0]]";
  const Case cases[] = {
      {"not JSON", "{", "layout.json: not valid JSON: "},
      {"not an object", "[1]", "layout.json: not a JSON object"},
      {"nested past the bound", R"({"slots": )" + std::string(100000, '[') + std::string(100000, ']') + "}",
       "layout.json: not valid JSON: nested deeper than 64 levels"},
      {"no slots", "{" + valid_sections + "}", "layout.json: missing section \"slots\""},
      {"six anchors", R"({"slots": {"anchors": [[0,0],[0,0],[0,0],[0,0],[0,0],[0,0]], )" + slot_fields + "}, " + valid_sections + "}",
       "layout.json: slots: \"anchors\" must list seven points"},
      {"bad point", R"({"slots": {"anchors": )" + seven + ", " + std::string(slot_fields).replace(0, 14, R"("size": [1])") + "}, " + valid_sections + "}",
       "layout.json: slots: expected [x, y], got [1]"},
      {"no columns", R"({"slots": {"anchors": )" + seven + ", " + slot_fields + "}, " +
                         std::string(valid_sections).replace(valid_sections.find(", \"columns\": 5"), 14, "") + "}",
       "layout.json: palette: missing \"columns\""},
      // Numbers no screen could hold: none may reach a float or an int conversion.
      {"columns overflow an int", R"({"slots": {"anchors": )" + seven + ", " + slot_fields + "}, " +
                         std::string(valid_sections).replace(valid_sections.find("\"columns\": 5"), 12, "\"columns\": 1e30") + "}",
       "layout.json: palette: \"columns\" is 1e+30, outside -100000 .. 100000"},
      {"half a column", R"({"slots": {"anchors": )" + seven + ", " + slot_fields + "}, " +
                         std::string(valid_sections).replace(valid_sections.find("\"columns\": 5"), 12, "\"columns\": 2.5") + "}",
       "layout.json: palette: \"columns\" must be a whole number from 1 to 100"},
      {"a size past any float", R"({"slots": {"anchors": )" + seven + ", " + std::string(slot_fields).replace(0, 14, R"("size": [1e39, 1])") + "}, " + valid_sections + "}",
       "layout.json: slots: x is 1e+39, outside -100000 .. 100000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> errors;
    EXPECT_FALSE(mixstage::ParseStageLayout(c.text, "layout.json", errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front().substr(0, c.problem.size()), c.problem);
  }
  // The same sections, complete, read back.
  std::vector<std::string> errors;
  auto layout = mixstage::ParseStageLayout(R"({"slots": {"anchors": )" + seven + ", " + slot_fields + "}, " + valid_sections + "}",
                                           "layout.json", errors);
  ASSERT_TRUE(layout) << (errors.empty() ? "" : errors.front());
  EXPECT_EQ(layout->anchors.size(), 7u);
  EXPECT_EQ(layout->palette_columns, 5);
  EXPECT_EQ(layout->buttons.size(), 4u);
}

}  // namespace

namespace {

// The palette rule of the content check: every cell the largest theme needs lies on the screen.
TEST(PaletteFitTest, CellsMustFitTheReferenceCanvas) {
  struct Case {
    const char* what;
    mixstage::LayoutPoint first;
    mixstage::LayoutPoint step;
    int columns;
    size_t cells;
    size_t misfits;
  };
  const Case cases[] = {
      {"the shipped shape, ten cells", {-400, -610}, {200, -190}, 5, 10, 0},
      {"an eleventh cell on a third row below the screen", {-400, -610}, {200, -190}, 5, 11, 1},
      {"six columns run off the right edge", {-400, -610}, {200, -190}, 6, 6, 1},
      {"a first cell off the left edge", {-500, -610}, {200, -190}, 5, 1, 1},
  };
  for (const Case& c : cases) {
    mixstage::StageLayout layout;
    layout.palette_at = c.first;
    layout.cell_step = c.step;
    layout.cell_size = {170, 170};
    layout.palette_columns = c.columns;
    std::vector<std::string> problems;
    EXPECT_EQ(mixstage::CheckPaletteFits(layout, c.cells, problems), c.misfits == 0) << c.what;
    EXPECT_EQ(problems.size(), c.misfits) << c.what;
  }
}

}  // namespace

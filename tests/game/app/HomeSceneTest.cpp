// The home scene built from its file with the generated content: the stage opens on its theme with
// that theme's slots, palette, background and cycle length; the palette check reads the stage file.
#include <gtest/gtest.h>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/Audio.h"
#include "engine/audio/OfflineAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/platform/Settings.h"
#include "engine/platform/TempDir.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/ui/HoldToScaleButton.h"
#include "game/app/Content.h"
#include "game/app/GameClasses.h"
#include "game/app/HomeScene.h"
#include "game/app/SceneCheck.h"
#include "game/audio/AudioManager.h"
#include "game/data/CharacterConfigSO.h"
#include "game/data/ThumbConfigSO.h"
#include "game/notifications/NotificationManager.h"
#include "game/stage/MidiController.h"
#include "game/stage/ScreenInGame.h"
#include "game/stage/SoundUIItem.h"
#include "support/ContentCopy.h"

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
    mixstage::AddCatalogueAssets(engine.resources(), content.catalogue);
    mixstage::RegisterGameClasses(engine.classes());
    loader = mixstage::InstallSceneLoader(engine, folder);
    log_sink = engine::Log::AddSink([this](const engine::LogLine& line) {
      if (line.level == engine::LogLevel::Error) log_errors.push_back(line.text);
    });
  }
  void TearDown() override { engine::Log::RemoveSink(log_sink); }

  ScreenInGame* Open(ThemeEnum theme) {
    engine.scenes().Register("Home", [this, theme](engine::Scene& s) {
      EXPECT_TRUE(mixstage::BuildHomeScene(s, *loader, theme, problems)) << ::testing::PrintToString(problems);
    });
    scene = engine.scenes().LoadScene("Home");
    engine.StepSimFrame();
    engine::Node* node = Find(kStage);
    return node ? node->GetComponent<ScreenInGame>() : nullptr;
  }
  engine::Node* Find(const std::string& path) { return scene ? scene->Find(path) : nullptr; }
  // A fresh copy of the stage's template (never live), so changes to one case's copy do not add up.
  struct StageCopy {
    std::unique_ptr<engine::Node> holder = engine::MakeTemplateHolder("Check");
    engine::Node* stage = nullptr;
  };
  StageCopy CopyOfStage() {
    StageCopy copy;
    std::vector<std::string> ignored;
    copy.stage = engine::Instantiate(*loader->Template("Prefabs/ScreenInGame", ignored), copy.holder.get());
    EXPECT_NE(copy.stage, nullptr) << ::testing::PrintToString(ignored);
    return copy;
  }

  // Saves go to a folder of the test's own, never to the real data folder.
  testutil::TempDir data;
  engine::Engine engine{engine::EngineConfig{data.path().string(), "home-test-device"}};
  engine::Audio audio{engine, std::make_unique<engine::OfflineAudioBackend>()};
  std::filesystem::path folder;
  Content content;
  std::shared_ptr<engine::SceneLoader> loader;
  std::vector<std::string> problems;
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
                         ::testing::Values(std::pair{ThemeEnum::Theme1, 4.8f},
                                           std::pair{ThemeEnum::Theme4, 5.3333335f}),
                         [](const auto& info) { return std::string(NameOf(info.param.first)); });

// With the generated art: once the theme art has registered, every theme's speakers are its own and
// their eight beats, sped by the theme's record, fill exactly one of its cycles, so the cones pump on
// the music's beat.
class HomeSpeakerTest : public HomeSceneTest, public ::testing::WithParamInterface<ThemeEnum> {};

TEST_P(HomeSpeakerTest, TheSpeakersPumpInTimeWithTheThemesCycle) {
  ScreenInGame* stage = Open(GetParam());
  ASSERT_NE(stage, nullptr);
  engine.StepSimFrames(30);
  for (engine::SkeletonAnimation* speaker : {stage->_speaker1.get(), stage->_speaker2.get()}) {
    EXPECT_EQ(speaker->data_path, "skeletons/" + std::string(NameOf(GetParam())) + "/speaker.json");
    ASSERT_GT(speaker->time_scale, 0.0f);
    EXPECT_NEAR(speaker->Duration("Play") / speaker->time_scale, stage->_cycleTime, 1e-3);
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, HomeSpeakerTest,
                         ::testing::Values(ThemeEnum::Theme1, ThemeEnum::Theme2, ThemeEnum::Theme3, ThemeEnum::Theme4,
                                           ThemeEnum::Theme5, ThemeEnum::Theme6),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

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

TEST_F(HomeSceneTest, EveryButtonGivesPressFeedbackAndTheRemindersAreWired) {
  ScreenInGame* stage = Open(ThemeEnum::Theme1);
  ASSERT_NE(stage, nullptr);
  size_t buttons = 0;
  for (engine::Scene* s : engine.scenes().LoadedScenes())
    for (size_t r = 0; r < s->root_count(); ++r)
      for (engine::Button* button : s->root(r)->GetComponentsInChildren<engine::Button>(true)) {
        ++buttons;
        EXPECT_NE(button->GetComponent<Framework::HoldToScaleButton>(), nullptr) << button->node()->Path();
      }
  EXPECT_GE(buttons, 4u + 7u * 4);  // at least the stage's four buttons and each slot's four

  // The reminder manager has moved to the scene kept across loads, with its table, texts and service.
  engine::Node* reminders = nullptr;
  engine::Scene* kept = engine.scenes().keep_scene();
  for (size_t r = 0; kept && r < kept->root_count(); ++r)
    if (kept->root(r)->name() == "NotificationManager") reminders = kept->root(r);
  ASSERT_NE(reminders, nullptr);
  auto* manager = reminders->GetComponent<NotificationManager>();
  ASSERT_NE(manager, nullptr);
  ASSERT_TRUE(manager->data);
  for (NotiType kind : {NotiType::DAILY_12_AM, NotiType::DAILY_9_PM, NotiType::WEEKEND_11AM, NotiType::WEEKEND_15PM,
                        NotiType::WEEKEND_19PM, NotiType::WEEKEND_22PM})
    EXPECT_NE(manager->data->FindByType(kind), nullptr) << NameOf(kind);
  EXPECT_GE(manager->contents.size(), 3u);
  EXPECT_EQ(manager->manager.get(), reminders->GetComponent<services::NotificationService>());
  EXPECT_TRUE(log_errors.empty()) << log_errors.front();
}

// Copies of the content folder (links to the real files) with one file gone or broken: loading names
// the file and gives nothing. The catalogue's pictures, the stage's own creatures and the atlases every
// skeleton draws from are all checked, pictures by their headers.
TEST_F(HomeSceneTest, AMissingPictureOrABrokenSkeletonStopsTheLoad) {
  namespace fs = std::filesystem;
  struct Case {
    std::string file;
    bool remove;  // else its content is replaced by a skeleton without bones (no PNG header either)
  };
  const Case cases[] = {{"art/Theme2/hat_icon.png", true},      {"skeletons/Theme3/speaker.json", false},
                        {"art/Theme5/cycle.png", true},         {"art/Theme1/bg.png", false},
                        {"art/Theme4/speaker_atlas.png", true}, {"art/Theme6/pc_atlas.png", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path copy = fs::temp_directory_path() / ("mixstage-content-" + std::to_string(::getpid()));
    fs::remove_all(copy);
    fs::create_directories(copy);
    testing_support::LinkTree(folder / "audio", copy / "audio");
    testing_support::LinkFile(folder / "catalogue.json", copy / "catalogue.json");
    for (const char* part : {"art", "skeletons"})
      for (const auto& entry : fs::recursive_directory_iterator(folder / part)) {
        const fs::path relative = fs::relative(entry.path(), folder);
        if (entry.is_directory()) fs::create_directories(copy / relative);
        else if (relative != c.file) testing_support::LinkFile(entry.path(), copy / relative);
        else if (!c.remove) std::ofstream(copy / relative) << R"({"bones": []})";
      }
    std::vector<std::string> errors;
    EXPECT_FALSE(mixstage::LoadContent(copy, errors));
    fs::remove_all(copy);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find(c.file), std::string::npos) << errors[0];
  }
}

// Each skeleton file is read once at start: the content check keeps what it read for every skeleton
// the catalogue and the stages name, and the stage draws with that same data.
TEST_F(HomeSceneTest, TheStageDrawsTheSkeletonsTheContentCheckRead) {
  for (const auto& card : content.catalogue.Thumbs->GetAllData())
    for (const char* name : {"slot_idle", "speaker"}) {
      const std::string path = "skeletons/" + std::string(NameOf(card->Theme)) + "/" + name + ".json";
      EXPECT_TRUE(content.skeletons.count(path)) << path;
    }
  for (const auto& sound : content.catalogue.Characters->Characters)
    if (sound && !sound->SkeletonData.empty())
      EXPECT_TRUE(content.skeletons.count(sound->SkeletonData.Path)) << sound->SkeletonData.Path;

  mixstage::AddCheckedSkeletons(engine.resources(), content);
  ASSERT_TRUE(Open(ThemeEnum::Theme1));
  std::vector<std::string> drawn;
  for (const auto* animation : Find("Canvas")->GetComponentsInChildren<engine::SkeletonAnimation>(true)) {
    if (!animation->data()) continue;
    auto read = content.skeletons.find(animation->data_path);
    ASSERT_NE(read, content.skeletons.end()) << animation->data_path;
    EXPECT_EQ(animation->data(), read->second) << animation->data_path;
    drawn.push_back(animation->data_path);
  }
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "skeletons/Theme1/speaker.json"), drawn.end())
      << ::testing::PrintToString(drawn);
}

// The content check builds every scene and template: the shipped ones pass; a broken template is
// reported in its own file and where the stage uses it.
TEST_F(HomeSceneTest, TheContentCheckBuildsEverySceneAndTemplate) {
  namespace fs = std::filesystem;
  std::vector<std::string> problems;
  mixstage::CheckSceneFiles(content.catalogue, folder, problems);
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);

  testutil::TempDir copy;
  for (const char* part : {"audio", "art", "skeletons", "scenes", "catalogue.json"})
    testing_support::LinkEntry(folder / part, copy / part);
  fs::create_directories(copy / "prefabs");
  for (const auto& entry : fs::directory_iterator(folder / "prefabs"))
    if (entry.path().filename() != "SoundUIItem.json")
      testing_support::LinkFile(entry.path(), copy / "prefabs" / entry.path().filename());
  std::ofstream(copy / "prefabs" / "SoundUIItem.json")
      << R"({"root": {"name": "SoundUIItem", "components": {"SoundUIItem": {"_index": "one"}}}})";
  problems.clear();
  mixstage::CheckSceneFiles(content.catalogue, copy.path(), problems);
  ASSERT_GE(problems.size(), 2u);
  EXPECT_EQ(problems[0],
            "prefabs/SoundUIItem.json: /root/components/SoundUIItem/_index: expected a whole number, got \"one\"");
  EXPECT_EQ(problems[1],
            "prefabs/ScreenInGame.json: /root/children/13/children/0/template: the template 'Prefabs/SoundUIItem' "
            "cannot be used");
}

// The content check holds every text the program draws against the UI font: the templates', the
// scenes' and the theme cards' names. A text is named once, where it first comes from (a template
// before the scene that places it), with each character the font lacks.
TEST_F(HomeSceneTest, TheContentCheckHoldsEveryTextAgainstTheFont) {
  namespace fs = std::filesystem;
  testutil::TempDir copy;
  for (const char* part : {"audio", "art", "skeletons", "catalogue.json"})
    testing_support::LinkEntry(folder / part, copy / part);
  auto copy_with = [&](const char* part, const std::string& file, const std::string& from, const std::string& to) {
    fs::create_directories(copy / part);
    for (const auto& entry : fs::directory_iterator(folder / part)) {
      if (entry.path().filename() != file) {
        testing_support::LinkFile(entry.path(), copy / part / entry.path().filename());
        continue;
      }
      std::ifstream in(entry.path());
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const size_t at = text.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      std::ofstream(copy / part / file) << text.replace(at, from.size(), to);
    }
  };
  // No font has the last code points of Unicode.
  copy_with("prefabs", "TutorialPopup.json", "\"Got it\"", "\"Got it \U0010FFFD\"");
  copy_with("scenes", "Loading.json", "\"MixStage\"", "\"Mix\U0010FFFEStage\U0010FFFD\"");
  Catalogue catalogue = content.catalogue;
  catalogue.Thumbs = std::make_shared<ThumbConfigSO>(*content.catalogue.Thumbs);
  auto card = std::make_shared<ThumbConfigItem>(*catalogue.Thumbs->Thumbs[1]);
  card->Name += " \U0010FFFE";
  catalogue.Thumbs->Thumbs[1] = card;

  std::vector<std::string> problems;
  mixstage::CheckSceneFiles(catalogue, copy.path(), problems);
  ASSERT_EQ(problems.size(), 3u) << ::testing::PrintToString(problems);
  auto has = [](const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; };
  EXPECT_TRUE(has(problems[0], "prefabs/TutorialPopup.json: node \"TutorialPopup/")) << problems[0];
  EXPECT_TRUE(has(problems[0], "\"Got it \U0010FFFD\"")) << problems[0];
  EXPECT_TRUE(has(problems[0], "lacks: U+10FFFD")) << problems[0];
  EXPECT_TRUE(has(problems[1], "scenes/Loading.json: node \"Canvas/")) << problems[1];
  EXPECT_TRUE(has(problems[1], "lacks: U+10FFFE (\U0010FFFE), U+10FFFD (\U0010FFFD)")) << problems[1];
  EXPECT_TRUE(has(problems[2], "catalogue.json: Thumbs[1] (Index " + std::to_string(card->Index) + "): Name"))
      << problems[2];
  EXPECT_TRUE(has(problems[2], "lacks: U+10FFFE")) << problems[2];

  // A font file that cannot be read is one problem, not a pass; a FIFO is never waited on.
  ASSERT_EQ(::mkfifo((copy / "font.ttf").c_str(), 0600), 0);
  for (const fs::path& font : {copy / "catalogue.json", copy / "font.ttf"}) {
    problems.clear();
    mixstage::CheckSceneFiles(content.catalogue, folder, problems, font.string());
    ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
    EXPECT_TRUE(has(problems[0], "the texts cannot be checked")) << problems[0];
  }
}

// The palette rule of the content check, on the shipped stage: every cell the largest theme needs
// exists and lies on the screen.
TEST_F(HomeSceneTest, ThePaletteCheckCountsAndPlacesTheStagesCells) {
  struct Case {
    const char* what;
    size_t cells;
    int moved_cell;  // -1: none
    engine::Vec2 moved_to;
    std::vector<std::string> problems;
  };
  const Case cases[] = {
      {"the shipped palette for the largest theme", 10, -1, {}, {}},
      {"an eleventh sound", 11, -1, {}, {"the stage's palette has 10 cells; the largest theme needs 11"}},
      {"a cell below the screen",
       10,
       7,
       {0, -900},
       {"the stage's palette cell 7 at (0, -900) does not fit on the screen; the largest theme needs 10 cells"}},
      {"a cell beyond what is needed may lie anywhere", 9, 9, {2000, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StageCopy copy = CopyOfStage();
    engine::Node* stage = copy.stage;
    ASSERT_NE(stage, nullptr);
    auto* screen = stage->GetComponent<ScreenInGame>();
    if (c.moved_cell >= 0)
      screen->_soundUIItemList[c.moved_cell]->GetComponent<engine::RectTransform>()->anchored_position = c.moved_to;
    std::vector<std::string> problems;
    EXPECT_EQ(mixstage::CheckPaletteFits(*stage, c.cells, problems), c.problems.empty());
    EXPECT_EQ(problems, c.problems);
  }
}

// The hit-box rule of the content check on the shipped stage: a drop on an overlap would fill both
// slots, so no two slots of a theme may overlap wherever their template stands.
TEST_F(HomeSceneTest, TheHitBoxCheckRefusesSlotsWhoseHitBoxesOverlap) {
  struct Case {
    const char* what;
    std::function<void(ScreenInGame&)> change;
    std::vector<std::string> problems;
  };
  auto anchor = [](ScreenInGame& s, int i) { return s._midiPositions[i]->GetComponent<engine::RectTransform>(); };
  auto hitbox = [](ScreenInGame& s, int theme) { return s._midiControllerTemplates[theme - 1]->Hitbox.get(); };
  const Case cases[] = {
      {"the shipped stage", [](ScreenInGame&) {}, {}},
      {"an anchor moved onto its neighbour's box", [&](ScreenInGame& s) { anchor(s, 1)->anchored_position.x = -300; },
       [] {
         std::vector<std::string> lines;
         for (int t = 1; t <= 6; ++t)
           lines.push_back("the stage's Theme" + std::to_string(t) + " slots 0 and 1 have overlapping hit boxes");
         return lines;
       }()},
      {"one theme's hit box grown into the next row",
       [&](ScreenInGame& s) { hitbox(s, 4)->size_delta.y = 600; },
       {"the stage's Theme4 slots 0 and 4 have overlapping hit boxes",
        "the stage's Theme4 slots 1 and 4 have overlapping hit boxes",
        "the stage's Theme4 slots 1 and 5 have overlapping hit boxes",
        "the stage's Theme4 slots 2 and 5 have overlapping hit boxes",
        "the stage's Theme4 slots 2 and 6 have overlapping hit boxes",
        "the stage's Theme4 slots 3 and 6 have overlapping hit boxes"}},
      {"one theme's hit box wider than the anchors' spacing",
       [&](ScreenInGame& s) { hitbox(s, 2)->size_delta.x = 300; },
       {"the stage's Theme2 slots 0 and 1 have overlapping hit boxes",
        "the stage's Theme2 slots 1 and 2 have overlapping hit boxes",
        "the stage's Theme2 slots 2 and 3 have overlapping hit boxes",
        "the stage's Theme2 slots 4 and 5 have overlapping hit boxes",
        "the stage's Theme2 slots 5 and 6 have overlapping hit boxes"}},
      {"boxes that only touch", [&](ScreenInGame& s) { anchor(s, 1)->anchored_position.x = -140; }, {}},
      {"a missing anchor",
       [](ScreenInGame& s) { s._midiPositions.resize(6); },
       {"the stage has 6 slot anchors before the first missing one; it needs 7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StageCopy copy = CopyOfStage();
    engine::Node* stage = copy.stage;
    ASSERT_NE(stage, nullptr);
    c.change(*stage->GetComponent<ScreenInGame>());
    std::vector<std::string> problems;
    EXPECT_EQ(mixstage::CheckSlotHitBoxes(*stage, problems), c.problems.empty());
    EXPECT_EQ(problems, c.problems);
  }
}

}  // namespace

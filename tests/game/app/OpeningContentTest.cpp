// What the start reads before its first screen (the theme cards, the clips the screens play, and the
// opened theme's stage) and the whole check that follows: a broken file anywhere gives the lines of
// the check of everything, whichever of the two finds it.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "engine/platform/TempDir.h"
#include "engine/scene/SceneLoader.h"
#include "game/app/Content.h"
#include "game/app/GameClasses.h"
#include "game/app/HomeScene.h"
#include "game/app/StartScenes.h"
#include "game/data/Enums.h"
#include "support/ContentCopy.h"

namespace {

namespace fs = std::filesystem;

// The paths a checker was asked about, by kind.
struct Asked {
  std::mutex mutex;
  std::set<std::string> pictures, skeletons;
};

// `files`, noting every path it is asked about.
ContentFileChecker Noting(ContentFileChecker files, std::shared_ptr<Asked> asked) {
  auto note = [asked](std::set<std::string> Asked::*kind, const std::string& path) {
    std::lock_guard lock(asked->mutex);
    ((*asked).*kind).insert(path);
  };
  files.PictureProblem = [read = files.PictureProblem, note](const std::string& path) {
    note(&Asked::pictures, path);
    return read(path);
  };
  files.SkeletonAnimations = [read = files.SkeletonAnimations, note](const std::string& path) {
    note(&Asked::skeletons, path);
    return read(path);
  };
  return files;
}

class OpeningContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetPrintToStderr(false);
    built = mixstage::FindContentFolder(engine::Settings());
    if (!fs::exists(built / "catalogue.json")) GTEST_SKIP() << "the content is not built in " << built;
    copy = fs::temp_directory_path() / ("mixstage-opening-" + std::to_string(::getpid()));
  }
  void TearDown() override { fs::remove_all(copy); }

  // A copy of the built content whose `relative` file holds `bytes` (or is a FIFO).
  fs::path With(const std::string& relative, const std::string& bytes, bool fifo = false) {
    fs::remove_all(copy);
    testing_support::LinkTree(built, copy, [&](const fs::path& r) { return r == relative; });
    if (fifo) EXPECT_EQ(::mkfifo((copy / relative).c_str(), 0644), 0);
    else std::ofstream(copy / relative, std::ios::binary) << bytes;
    return copy;
  }

  // What the check of everything says of a folder, read afresh.
  static std::vector<std::string> WholeCheckLines(const fs::path& folder) {
    std::vector<std::string> errors;
    EXPECT_FALSE(mixstage::LoadContent(folder, errors));
    return errors;
  }

  fs::path built, copy;
};

TEST_F(OpeningContentTest, TheFirstScreenReadsTheCardsAndItsThemeAndNoOtherTheme) {
  struct Case {
    const char* name;
    std::optional<ThemeEnum> stage;
  };
  for (const Case& c :
       {Case{"the theme selection screen", std::nullopt}, Case{"the stage of Theme3", ThemeEnum::Theme3}}) {
    SCOPED_TRACE(c.name);
    auto asked = std::make_shared<Asked>();
    std::vector<std::string> errors;
    const std::optional<mixstage::Content> content =
        mixstage::LoadOpeningContent(built, c.stage, Noting(mixstage::MakeStartChecker(built), asked), errors);
    ASSERT_TRUE(content) << ::testing::PrintToString(errors);
    for (const auto& card : content->catalogue.Thumbs->GetAllData())
      EXPECT_TRUE(asked->pictures.count(card->Icon.Path)) << card->Icon.Path;
    const std::string theme = c.stage ? "/" + std::string(NameOf(*c.stage)) + "/" : "";
    for (const std::string& path : asked->pictures)
      EXPECT_TRUE(path.ends_with("/thumb.png") || (!theme.empty() && path.find(theme) != std::string::npos)) << path;
    for (const std::string& path : asked->skeletons) EXPECT_NE(path.find(theme), std::string::npos) << path;
    if (!c.stage) {
      EXPECT_TRUE(asked->skeletons.empty());
      EXPECT_TRUE(content->skeletons.empty());
      continue;
    }
    // Everything the stage draws of the theme, read and kept for it.
    for (const auto& sound : content->catalogue.Characters->GetAllDataTheme(*c.stage)) {
      EXPECT_TRUE(asked->pictures.count(sound->IconActive.Path)) << sound->IconActive.Path;
      EXPECT_TRUE(content->skeletons.count(sound->SkeletonData.Path)) << sound->SkeletonData.Path;
    }
    for (const char* name : {"slot_idle", "speaker"})
      EXPECT_TRUE(content->skeletons.count("skeletons" + theme + name + ".json")) << name;
    EXPECT_TRUE(asked->pictures.count("art" + theme + "bg.png"));
    EXPECT_TRUE(asked->pictures.count("art" + theme + "table.png"));
  }
}

// A file the first screen does not need is found by the whole check that follows, with the lines the
// check of everything gives; the whole check reads nothing the first read checked.
TEST_F(OpeningContentTest, ABrokenFileOfAnotherThemeIsFoundByTheWholeCheckWithTheSameLines) {
  const std::string clip = [&] {
    std::ifstream in(built / "audio/H_Brown.ogg", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.substr(0, bytes.size() / 2);
  }();
  struct Case {
    const char* name;
    std::string file;
    std::string bytes;
    bool fifo = false;
  };
  const Case cases[] = {
      {"a stage picture that is no PNG", "art/Theme2/table.png", "GIF89a and the rest"},
      {"a skeleton nested a million deep", "skeletons/Theme3/slot_idle.json", std::string(1000000, '[')},
      {"a night clip cut short", "audio/H_Brown.ogg", clip},
      {"a picture that is a FIFO", "art/Theme5/bg.png", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = With(c.file, c.bytes, c.fifo);
    const std::vector<std::string> expected = WholeCheckLines(folder);
    ASSERT_FALSE(expected.empty());
    auto asked = std::make_shared<Asked>();
    const ContentFileChecker files = mixstage::MakeStartChecker(folder);
    std::vector<std::string> errors;
    ASSERT_TRUE(mixstage::LoadOpeningContent(folder, ThemeEnum::Theme1, files, errors))
        << ::testing::PrintToString(errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(mixstage::CheckAllContent(folder, files, errors));
    EXPECT_EQ(errors, expected);
  }
}

// A file the first screen needs stops the start at once, with the lines of the check of everything
// (a FIFO among them: the walk of the folder names it first, as it does for the whole start).
TEST_F(OpeningContentTest, ABrokenFileTheFirstScreenNeedsStopsItWithTheWholeChecksLines) {
  struct Case {
    const char* name;
    std::optional<ThemeEnum> stage;
    std::string file;
    std::string bytes;
    bool fifo = false;
  };
  const Case cases[] = {
      {"the theme's background, empty", ThemeEnum::Theme1, "art/Theme1/bg.png", ""},
      {"another theme's card picture", ThemeEnum::Theme1, "art/Theme4/thumb.png", "not a picture"},
      {"a card picture on the theme selection screen", std::nullopt, "art/Theme6/thumb.png", ""},
      {"the theme's sound skeleton, a FIFO", ThemeEnum::Theme1, "skeletons/Theme1/brown.json", "", true},
      {"the click", std::nullopt, "audio/click.ogg", "ID3 not a stream at all"},
      {"the catalogue", std::nullopt, "catalogue.json", "{\"Thumbs\": 3}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = With(c.file, c.bytes, c.fifo);
    const std::vector<std::string> expected = WholeCheckLines(folder);
    ASSERT_FALSE(expected.empty());
    std::vector<std::string> errors;
    EXPECT_FALSE(mixstage::LoadOpeningContent(folder, c.stage, mixstage::MakeStartChecker(folder), errors));
    EXPECT_EQ(errors, expected);
  }
}

// The home screen plays the menu music on its first frame: once its load has begun behind the loading
// scene, the music is decoded by a worker, not left for that frame. No frame is stepped while waiting,
// so nothing on the frame loop decodes it.
TEST(StartScenesTest, TheMenuMusicIsDecodedWhileTheHomeScreenLoads) {
  engine::Log::SetPrintToStderr(false);
  testutil::TempDir data;
  engine::Engine engine{engine::EngineConfig{data.path().string(), "opening-test-device"}};
  const fs::path folder = mixstage::FindContentFolder(engine.settings());
  if (!fs::exists(folder / "catalogue.json")) GTEST_SKIP() << "the content is not built in " << folder;
  mixstage::RegisterGameClasses(engine.classes());
  mixstage::RegisterStartScenes(engine, mixstage::InstallSceneLoader(engine, folder), folder, std::nullopt);
  std::shared_ptr<engine::SceneOperation> load = engine.scenes().LoadSceneAsync(mixstage::kHomeSceneName);
  ASSERT_TRUE(load);
  load->activation_allowed = false;
  for (size_t i = 1; i < MusicNames().size(); ++i) {
    const std::string path = "audio/" + std::string(MusicNames()[i]);
    SCOPED_TRACE(path);
    std::shared_ptr<engine::AudioClip> clip = engine.resources().Load<engine::AudioClip>(path);
    ASSERT_TRUE(clip);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!clip->loaded() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(clip->loaded());
  }
}

}  // namespace

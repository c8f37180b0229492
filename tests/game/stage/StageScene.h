// The shipped home scene (content/scenes/Home.json and its templates) for the stage tests and the
// stage benchmark, with a small catalogue made here: Theme1 has seven sounds, Theme2 two. Pictures,
// skeletons and clips are made here too, so no generated content is needed. Free of any test
// framework so the benchmark can use it too.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonBuilder.h"
#include "engine/anim/SkeletonJson.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/OfflineAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/NodePlacement.h"
#include "engine/ui/RectTransform.h"
#include "game/app/Content.h"
#include "game/app/GameClasses.h"
#include "game/app/HomeScene.h"
#include "game/audio/AudioManager.h"
#include "game/audio/VibrationManager.h"
#include "game/data/CharacterConfigSO.h"
#include "game/data/DataManager.h"
#include "game/data/ThumbConfigSO.h"
#include "game/data/UserData.h"
#include "game/stage/DragItemOnTop.h"
#include "game/stage/ScreenInGame.h"
#include "game/stage/SoundUIItem.h"
#include "game/stage/SoundUIItemDraggable.h"

#ifndef MIXSTAGE_SOURCE_CONTENT
#error "MIXSTAGE_SOURCE_CONTENT must name the source content folder"
#endif

namespace stage_testing {

inline constexpr const char* kSkeletonPath = "skeletons/performer";
// The sounds of Theme1 in the test catalogue, one per cell from the first.
inline constexpr int kPaletteCells = 7;
inline constexpr const char* kStagePath = "Canvas/Screen/ScreenInGame";

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchFolder {
 public:
  ScratchFolder() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("mixstage-stage-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The performer's and the idle creature's skeleton: verses, "idle" and eight idle animations.
inline std::shared_ptr<const engine::SkeletonData> PerformerSkeleton() {
  engine::SkeletonBuilder b("performer");
  b.Bone("root").Slot("body", "root").Attach("body", engine::MakeRectangle("body", 1, 1, {}));
  auto anim = [&](const std::string& name, float length) {
    b.Animation(name, length).Rotate("root", 0, 0).Rotate("root", length, 10);
  };
  anim("Sound_1", 4);
  anim("Sound_2", 4);
  anim("idle", 1);
  for (int i = 1; i <= 8; ++i) anim("idle_" + std::to_string(i), 0.25f * i);
  return b.Build();
}

inline std::shared_ptr<const engine::SkeletonData> SpeakerSkeleton() {
  engine::SkeletonBuilder b("speaker");
  b.Bone("root").Slot("cone", "root").Attach("cone", engine::MakeRectangle("cone", 1, 1, {}));
  b.Animation("Idle", 1).Scale("root", 0, {1, 1}).Scale("root", 1, {1.1f, 1.1f});
  b.Animation("Play", 0.5f).Scale("root", 0, {1, 1}).Scale("root", 0.5f, {1.3f, 1.3f});
  return b.Build();
}

// A constant-level mono clip of `seconds`, named after its sound key.
inline std::shared_ptr<engine::AudioClip> Tone(std::string name, double seconds, float level) {
  std::vector<float> samples(static_cast<size_t>(std::llround(seconds * engine::kAudioSampleRate)), level);
  return engine::AudioClip::FromSamples(std::move(name), std::move(samples), 1, engine::kAudioSampleRate);
}

// One catalogue record; verses are the given sound keys.
inline std::shared_ptr<CharacterSoundData> Sound(int index, ThemeEnum theme, std::string verse1, std::string verse2,
                                                 bool locked = false) {
  auto d = std::make_shared<CharacterSoundData>();
  d->Index = index;
  d->Theme = theme;
  d->IsLock = locked;
  d->SkeletonData.Path = kSkeletonPath;
  d->IconActive.Path = "icons/" + std::to_string(index) + "_on.png";
  d->IconDisable.Path = "icons/" + std::to_string(index) + "_off.png";
  d->verse1Sound = std::move(verse1);
  d->verse2Sound = std::move(verse2);
  return d;
}

// The catalogue: Theme1 has seven sounds (index 7 locked), Theme2 two.
inline std::shared_ptr<CharacterConfigSO> Catalogue() {
  auto config = std::make_shared<CharacterConfigSO>();
  const char* keys[][2] = {{"blue1", "blue2"}, {"Brown", "Green"}, {"Grey1", "Grey2"}, {"Hat1", "Hat2"},
                           {"mint1", "mint2"}, {"Navi1", "Navi2"}, {"Pink1", "Pink2"}};
  for (int i = 0; i < 7; ++i)
    config->Characters.push_back(Sound(i + 1, ThemeEnum::Theme1, keys[i][0], keys[i][1], i == 6));
  config->Characters.push_back(Sound(21, ThemeEnum::Theme2, "h_blue1", "h_blue2"));
  config->Characters.push_back(Sound(22, ThemeEnum::Theme2, "H_Red", "H_Robot"));
  return config;
}

// Theme cards for both themes of the test catalogue, day cycle length.
inline std::shared_ptr<ThumbConfigSO> Cards() {
  auto cards = std::make_shared<ThumbConfigSO>();
  for (ThemeEnum theme : {ThemeEnum::Theme1, ThemeEnum::Theme2}) {
    auto card = std::make_shared<ThumbConfigItem>();
    card->Index = int(theme);
    card->Theme = theme;
    card->BG.Path = "art/" + std::string(NameOf(theme)) + "/bg.png";
    cards->Thumbs.push_back(std::move(card));
  }
  return cards;
}

// Every clip the scene lists, named after its sound key: the test catalogue's verses last 8 s, the
// others (the click among them) a moment.
inline std::shared_ptr<engine::AudioClip> ClipFor(std::string_view path, const CharacterConfigSO& catalogue) {
  const std::string key(path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1));
  bool verse = false;
  for (const auto& sound : catalogue.Characters)
    verse = verse || sound->verse1Sound == key || sound->verse2Sound == key;
  return Tone(key, verse ? 8.0 : 0.05, 0.01f);
}

// The home scene opened on Theme1. Construct, then call Open() (kept apart so a test may change the
// catalogue first).
struct StageWorld {
  ScratchFolder folder;
  engine::Engine engine{engine::EngineConfig{folder.path().string(), "stage-test-device"}};
  engine::Audio audio;
  std::shared_ptr<CharacterConfigSO> config = Catalogue();
  std::shared_ptr<ThumbConfigSO> cards = Cards();
  std::shared_ptr<engine::SceneLoader> loader;
  std::vector<std::string> problems;  // the scene files' problems, if any

  engine::Scene* scene = nullptr;
  engine::Node* canvas = nullptr;
  DataManager* data = nullptr;
  UserData* user = nullptr;
  Framework::AudioManager* audio_manager = nullptr;
  ScreenInGame* screen = nullptr;
  DragItemOnTop* floating = nullptr;
  std::vector<SoundUIItem*> cells;
  engine::Node* probe = nullptr;  // a plain node the tests move to drop points

  // `backend` is the audio output; the offline one keeps the whole session for tests to read.
  explicit StageWorld(std::unique_ptr<engine::AudioBackend> backend = std::make_unique<engine::OfflineAudioBackend>())
      : audio(engine, std::move(backend)) {
    engine::Log::SetPrintToStderr(false);
    engine::Random::Shared().Seed(7);
    // The stage alone: the ad controllers of the scene in test mode (no MREC overlay over the palette).
    engine.settings().Set("AdsManager.isDebug", "true");
    engine.settings().Set("SecondaryAdsManager.isDebug", "true");
    engine::Resources& resources = engine.resources();
    engine::AddSkeletonAsset(resources, kSkeletonPath, PerformerSkeleton());
    // The scene's own skeletons (idle creatures, speakers), pictures and clips, whatever their path.
    resources.SetLoader<engine::SkeletonData>([](std::string_view path) {
      return std::const_pointer_cast<engine::SkeletonData>(
          path.find("speaker") != std::string_view::npos ? SpeakerSkeleton() : PerformerSkeleton());
    });
    resources.SetLoader<engine::Sprite>([](std::string_view path) {
      return std::make_shared<engine::Sprite>(engine::Sprite{std::string(path), 100, 100});
    });
    resources.SetLoader<engine::AudioClip>([this](std::string_view path) { return ClipFor(path, *config); });
    mixstage::RegisterGameClasses(engine.classes());
    loader = mixstage::InstallSceneLoader(engine, MIXSTAGE_SOURCE_CONTENT);
  }

  // Loads the home scene; on a broken scene file `scene` stays null and `problems` says why.
  void Open() {
    engine.resources().AddAsset<GameConfig>("Configs/CharacterConfigSO", config);
    engine.resources().AddAsset<GameConfig>("Configs/ThumbConfigSO", cards);
    mixstage::RegisterHomeScene(engine, loader, ThemeEnum::Theme1);
    if (!loader->BuildScene(mixstage::kHomeSceneName, problems)) return;
    scene = engine.scenes().LoadScene(mixstage::kHomeSceneName);
    canvas = scene->Find("Canvas");
    data = scene->Find("DataManager")->GetComponent<DataManager>();
    user = data->GetData<UserData>();
    audio_manager = scene->Find("AudioManager")->GetComponent<Framework::AudioManager>();
    screen = scene->Find(kStagePath)->GetComponent<ScreenInGame>();
    floating = scene->Find(std::string(kStagePath) + "/DragItemOnTop")->GetComponent<DragItemOnTop>();
    for (auto& cell : screen->_soundUIItemList) cells.push_back(cell.get());
    probe = screen->node()->AddChild("probe");
    Step();  // the audio manager builds its clip tables on its first frame
  }

  MidiController* Slot(int i) const { return screen->_midiControllerList.at(i).get(); }
  SoundUIItemDraggable* Draggable(int cell) const {
    return cells.at(cell)->node()->Find("Drag")->GetComponent<SoundUIItemDraggable>();
  }
  // The world centre of a slot's hit box.
  engine::Vec3 HitCenter(int i) const {
    auto corners = Slot(i)->Hitbox->GetWorldCorners();
    return (corners[0] + corners[2]) * 0.5f;
  }
  // Drops palette cell `cell` on slot `i` through the stage's drop test (the probe stands in for the
  // dragged node).
  void DropOn(int cell, int i) {
    engine::Vec3 at = HitCenter(i);
    probe->SetPosition(at);
    screen->CheckDrop(probe, cells.at(cell));
  }
  void Step(int frames = 1) { engine.StepSimFrames(frames); }
  void StepSimFramesHelper(int frames) { Step(frames); }
};

}  // namespace stage_testing

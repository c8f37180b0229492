// A small stage built in code for the stage tests and the stage benchmark: a camera, a canvas, the
// managers (data with a catalogue made here, user record, audio with clips made here, haptics), and
// the stage screen with seven anchors, one slot template per theme, a palette and the floating icon.
// Free of any test framework so the benchmark can use it too.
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
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/audio/AudioManager.h"
#include "game/audio/VibrationManager.h"
#include "game/data/CharacterConfigSO.h"
#include "game/data/DataManager.h"
#include "game/data/UserData.h"
#include "game/stage/NodePlacement.h"
#include "game/ui/DragItemOnTop.h"
#include "game/ui/ScreenInGame.h"
#include "game/ui/SoundUIItem.h"
#include "game/ui/SoundUIItemDraggable.h"

namespace stage_testing {

inline constexpr const char* kSkeletonPath = "skeletons/performer";
inline constexpr const char* kSpeakerPath = "skeletons/speaker";
inline constexpr int kPaletteCells = 7;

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
  auto anim = [&](const std::string& name, float length) { b.Animation(name, length).Rotate("root", 0, 0).Rotate("root", length, 10); };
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
  for (int i = 0; i < 7; ++i) config->Characters.push_back(Sound(i + 1, ThemeEnum::Theme1, keys[i][0], keys[i][1], i == 6));
  config->Characters.push_back(Sound(21, ThemeEnum::Theme2, "h_blue1", "h_blue2"));
  config->Characters.push_back(Sound(22, ThemeEnum::Theme2, "H_Red", "H_Robot"));
  return config;
}

inline std::vector<std::shared_ptr<engine::AudioClip>> Clips() {
  std::vector<std::shared_ptr<engine::AudioClip>> clips{Tone("click", 0.05, 0.01f)};
  for (const char* key : {"blue1", "blue2", "Brown", "Green", "Grey1", "Grey2", "Hat1", "Hat2", "mint1", "mint2",
                          "Navi1", "Navi2", "Pink1", "Pink2", "H_Blue1", "H_Blue2", "H_Red", "H_Robot"})
    clips.push_back(Tone(key, 8.0, 0.01f));
  return clips;
}

inline engine::RectTransform* AddRect(engine::Node* node, engine::Vec2 size, engine::Vec2 at = {}) {
  auto* rect = node->AddComponent<engine::RectTransform>();
  rect->SetFixed({0.5f, 0.5f}, size, at);
  return rect;
}

inline engine::Node* RectChild(engine::Node* parent, const std::string& name, engine::Vec2 size, engine::Vec2 at = {}) {
  engine::Node* node = parent->AddChild(name);
  AddRect(node, size, at);
  return node;
}

inline engine::Button* ButtonChild(engine::Node* parent, const std::string& name) {
  engine::Node* node = RectChild(parent, name, {60, 60});
  node->AddComponent<engine::Image>();
  return node->AddComponent<engine::Button>();
}

// A slot template of `theme` under `parent`, inactive so it never wakes; nodes named after its fields.
inline MidiController* SlotTemplate(engine::Node* parent, ThemeEnum theme) {
  engine::Node* root = RectChild(parent, "Slot_" + std::string(NameOf(theme)), {140, 300});
  root->SetActive(false);
  auto* slot = root->AddComponent<MidiController>();
  slot->Theme = theme;
  slot->Hitbox = RectChild(root, "Hitbox", {140, 300})->GetComponent<engine::RectTransform>();
  engine::Node* moving = RectChild(root, "_rtAnimation", {140, 300});
  slot->_rtAnimation = moving->GetComponent<engine::RectTransform>();
  slot->_goHighlight = RectChild(moving, "_goHighlight", {140, 300});
  engine::Node* idle = RectChild(moving, "_idleSkeleton", {100, 100});
  auto* idle_skeleton = idle->AddComponent<engine::SkeletonAnimation>();
  idle_skeleton->data_path = kSkeletonPath;
  idle_skeleton->starting_animation = "idle";
  slot->_idleSkeleton = idle_skeleton;

  engine::Node* performer = RectChild(moving, "_characterController", {100, 100});
  auto* character = performer->AddComponent<CharacterController>();
  auto* anim = performer->AddComponent<CharacterAnimController>();
  auto* voice = performer->AddComponent<CharacterSoundController>();
  character->_anim = anim;
  character->_sound = voice;
  auto* body = RectChild(performer, "_characterSkeleton", {100, 100})->AddComponent<engine::SkeletonAnimation>();
  body->data_path = kSkeletonPath;
  anim->_characterSkeleton = body;
  anim->_imgDisableCharacter = RectChild(performer, "_imgDisableCharacter", {100, 100})->AddComponent<engine::Image>();
  slot->_characterController = character;

  engine::Node* buttons = RectChild(moving, "_goButtons", {140, 80}, {0, -120});
  slot->_goButtons = buttons;
  slot->_btnMute = ButtonChild(buttons, "_btnMute");
  slot->_btnSolo = ButtonChild(buttons, "_btnSolo");
  slot->_btnRemove = ButtonChild(buttons, "_btnRemove");
  slot->_btnRemoveBig = ButtonChild(moving, "_btnRemoveBig");
  slot->_goMuteActive = RectChild(buttons, "_goMuteActive", {20, 20});
  slot->_goSoloActive = RectChild(buttons, "_goSoloActive", {20, 20});
  return slot;
}

// A palette cell with its drag handler.
inline SoundUIItem* PaletteCell(engine::Node* parent, int i, ScreenInGame* screen, DragItemOnTop* floating) {
  engine::Node* root = RectChild(parent, std::to_string(i), {120, 120}, {-375.0f + 150.0f * i, 0});
  auto* cell = root->AddComponent<SoundUIItem>();
  engine::Node* content = RectChild(root, "_goContent", {120, 120});
  cell->_goContent = content;
  cell->_imgIcon = RectChild(content, "_imgIcon", {100, 100})->AddComponent<engine::Image>();
  cell->_imgDisabled = RectChild(content, "_imgDisabled", {100, 100})->AddComponent<engine::Image>();
  engine::Node* unlock = RectChild(root, "_btnUnlock", {120, 120});
  unlock->AddComponent<engine::Image>();
  cell->_btnUnlock = unlock->AddComponent<engine::Button>();
  engine::Node* drag = RectChild(root, "Drag", {120, 120});
  drag->AddComponent<engine::Image>();
  auto* draggable = drag->AddComponent<SoundUIItemDraggable>();
  draggable->_itemDrag = floating;
  draggable->_soundUIItem = cell;
  draggable->_levelController = screen;
  return cell;
}

// The whole stage. Construct, then call Open() (kept apart so a test may change the catalogue first).
struct StageWorld {
  ScratchFolder folder;
  engine::Engine engine{engine::EngineConfig{folder.path().string(), "stage-test-device"}};
  engine::Audio audio;
  std::shared_ptr<CharacterConfigSO> config = Catalogue();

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
    engine::AddSkeletonAsset(engine.resources(), kSkeletonPath, PerformerSkeleton());
    engine::AddSkeletonAsset(engine.resources(), kSpeakerPath, SpeakerSkeleton());
  }

  void Open() {
    engine.scenes().Register("Stage", [this](engine::Scene& s) { Build(s); });
    scene = engine.scenes().LoadScene("Stage");
    screen->OnInit(nullptr);
    screen->OnShow();
    Step();  // the audio manager builds its clip tables on its first frame
  }

  void Build(engine::Scene& s) {
    s.CreateRoot("Main Camera")->AddComponent<engine::Camera>();
    engine::Node* managers = s.CreateRoot("Managers");
    data = managers->AddComponent<DataManager>();
    data->GameConfigsList.push_back(config);
    user = managers->AddChild("UserData")->AddComponent<UserData>();
    data->GameDatasList.emplace_back(user);
    audio_manager = managers->AddChild("AudioManager")->AddComponent<Framework::AudioManager>();
    audio_manager->SetSoundClips(Clips());
    managers->AddChild("VibrationManager")->AddComponent<Framework::VibrationManager>();

    s.CreateRoot("EventSystem")->AddComponent<engine::EventSystem>();
    canvas = s.CreateRoot("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::Node* root = canvas->AddChild("ScreenInGame");
    root->AddComponent<engine::RectTransform>()->anchor_max = {1, 1};
    root->GetComponent<engine::RectTransform>()->anchor_min = {0, 0};
    root->GetComponent<engine::RectTransform>()->size_delta = {0, 0};
    root->AddComponent<engine::CanvasGroup>();
    screen = root->AddComponent<ScreenInGame>();

    engine::Node* templates = RectChild(root, "_midiControllerTemplates", {10, 10});
    screen->_midiControllerTemplates = {SlotTemplate(templates, ThemeEnum::Theme1), SlotTemplate(templates, ThemeEnum::Theme2)};
    engine::Node* anchors = RectChild(root, "_midiPositions", {1080, 400}, {0, 300});
    for (int i = 0; i < 7; ++i) screen->_midiPositions.emplace_back(RectChild(anchors, std::to_string(i), {10, 10}, {-450.0f + 150.0f * i, 0}));

    engine::Image* cycle = RectChild(root, "_imgCycle", {100, 100}, {0, 700})->AddComponent<engine::Image>();
    cycle->type = engine::ImageType::Filled;
    screen->_imgCycle = cycle;
    screen->_imgBG = RectChild(root, "_imgBG", {1080, 1920})->AddComponent<engine::Image>();
    for (auto* field : {&screen->_speaker1, &screen->_speaker2}) {
      auto* speaker = RectChild(root, field == &screen->_speaker1 ? "_speaker1" : "_speaker2", {100, 100})
                          ->AddComponent<engine::SkeletonAnimation>();
      speaker->data_path = kSpeakerPath;
      speaker->starting_animation = "Idle";
      *field = speaker;
    }
    screen->_goNative = RectChild(root, "_goNative", {1080, 200}, {0, -900});
    screen->_btnHome = ButtonChild(root, "_btnHome");
    screen->_btnTutorial = ButtonChild(root, "_btnTutorial");
    screen->_btnSetting = ButtonChild(root, "_btnSetting");
    screen->_btnReset = ButtonChild(root, "_btnReset");

    engine::Node* palette = RectChild(root, "_soundUIItemList", {1080, 200}, {0, -600});
    engine::Node* floating_node = RectChild(root, "DragItemOnTop", {120, 120});
    floating = floating_node->AddComponent<DragItemOnTop>();
    floating->ImgItem = floating_node->AddComponent<engine::Image>();
    for (int i = 0; i < kPaletteCells; ++i) cells.push_back(PaletteCell(palette, i, screen, floating));
    for (auto* cell : cells) screen->_soundUIItemList.emplace_back(cell);
    screen->_cellItem = PaletteCell(palette, kPaletteCells, screen, floating);
    probe = root->AddChild("probe");
  }

  MidiController* Slot(int i) const { return screen->_midiControllerList.at(i).get(); }
  SoundUIItemDraggable* Draggable(int cell) const { return cells.at(cell)->node()->Find("Drag")->GetComponent<SoundUIItemDraggable>(); }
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

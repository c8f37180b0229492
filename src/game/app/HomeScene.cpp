// Builds the home scene node by node. Nodes that hold a designer field are named after it, so the
// simulator's node paths read like the fields (see content/README.md for the paths scripts use).
#include "game/app/HomeScene.h"

#include <algorithm>
#include <map>
#include <span>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/InternetChecker.h"
#include "game/ads/RemoteConfigControl.h"
#include "game/ads/ServicesBootstrap.h"
#include "game/audio/AudioManager.h"
#include "game/audio/VibrationManager.h"
#include "game/data/CharacterConfigSO.h"
#include "game/data/DataManager.h"
#include "game/data/LevelData.h"
#include "game/data/ThumbConfigSO.h"
#include "game/data/UserData.h"
#include "game/stage/CharacterAnimController.h"
#include "game/stage/CharacterController.h"
#include "game/stage/CharacterSoundController.h"
#include "game/stage/MidiController.h"
#include "game/ui/DragItemOnTop.h"
#include "game/ui/ScreenInGame.h"
#include "game/ui/SoundUIItem.h"
#include "game/ui/SoundUIItemDraggable.h"
#include "game/ui/UIManager.h"

namespace mixstage {
namespace {

using engine::Node;
using engine::Vec2;

constexpr engine::Color kClear{1, 1, 1, 0};

Vec2 V(const LayoutPoint& p) { return {p[0], p[1]}; }

Node* RectChild(Node* parent, const std::string& name, Vec2 size, Vec2 at = {}) {
  Node* node = parent->AddChild(name);
  node->AddComponent<engine::RectTransform>()->SetFixed({0.5f, 0.5f}, size, at);
  return node;
}

Node* StretchedChild(Node* parent, const std::string& name) {
  Node* node = parent->AddChild(name);
  node->AddComponent<engine::RectTransform>()->Stretch();
  return node;
}

engine::Image* Picture(Node* node, std::string sprite, bool hits = false) {
  auto* image = node->AddComponent<engine::Image>();
  image->sprite = std::move(sprite);
  image->preserve_aspect = true;
  image->raycast_target = hits;
  return image;
}

engine::Button* ButtonChild(Node* parent, const std::string& name, Vec2 size, Vec2 at, std::string sprite) {
  Node* node = RectChild(parent, name, size, at);
  Picture(node, std::move(sprite), true);
  return node->AddComponent<engine::Button>();
}

engine::SkeletonAnimation* SkeletonChild(Node* parent, const std::string& name, Vec2 at, float scale,
                                         std::string data, std::string animation) {
  // A plain node: the skeleton draws in its node's local space, placed by the local position.
  Node* node = parent->AddChild(name);
  node->local_position = {at.x, at.y, 0};
  node->local_scale = {scale, scale, 1};
  auto* skeleton = node->AddComponent<engine::SkeletonAnimation>();
  skeleton->data_path = std::move(data);
  skeleton->starting_animation = std::move(animation);
  return skeleton;
}

std::string ArtPath(ThemeEnum theme, std::string_view picture) {
  return "art/" + std::string(NameOf(theme)) + "/" + std::string(picture) + ".png";
}

std::string SkeletonPath(ThemeEnum theme, std::string_view name) {
  return "skeletons/" + std::string(NameOf(theme)) + "/" + std::string(name) + ".json";
}

// One theme's slot template, inactive so it never wakes; the stage copies it onto the anchors.
MidiController* SlotTemplate(Node* parent, ThemeEnum theme, const StageLayout& layout) {
  const Vec2 size = V(layout.slot_size);
  Node* root = RectChild(parent, "Slot_" + std::string(NameOf(theme)), size);
  root->SetActive(false);
  auto* slot = root->AddComponent<MidiController>();
  slot->Theme = theme;
  slot->Hitbox = RectChild(root, "Hitbox", size)->GetComponent<engine::RectTransform>();
  // Where a finger lets go so that the carried icon, held beside the finger, lands on the hit box's
  // centre: the drag handler's offset, turned into canvas units (a world unit is 96 of them).
  const Vec2 offset = SoundUIItemDraggable{}._offset.xy() * 96.0f;
  RectChild(root, "FingerDrop", {10, 10}, Vec2{0, 0} - offset);

  Node* moving = RectChild(root, "_rtAnimation", size);
  slot->_rtAnimation = moving->GetComponent<engine::RectTransform>();
  slot->_goHighlight = RectChild(moving, "_goHighlight", size);
  Picture(slot->_goHighlight.get(), ArtPath(theme, "slot_highlight"));
  slot->_idleSkeleton = SkeletonChild(moving, "_idleSkeleton", V(layout.performer_at), layout.skeleton_scale,
                                      SkeletonPath(theme, "slot_idle"), "idle");

  Node* performer = RectChild(moving, "_characterController", size);
  auto* character = performer->AddComponent<CharacterController>();
  auto* anim = performer->AddComponent<CharacterAnimController>();
  auto* voice = performer->AddComponent<CharacterSoundController>();
  character->_anim = anim;
  character->_sound = voice;
  // The performer's skeleton and muted picture come with the sound (AddCharacter).
  anim->_characterSkeleton =
      SkeletonChild(performer, "_characterSkeleton", V(layout.performer_at), layout.skeleton_scale, "", "");
  // The muted picture stands where the skeleton stands: same scale, feet on the same spot.
  const float picture_scale = layout.skeleton_scale / 100.0f;
  const Vec2 standby = V(layout.standby_size) * picture_scale;
  const Vec2 feet = V(layout.performer_at);
  Node* disabled = RectChild(performer, "_imgDisableCharacter", standby,
                             {feet.x, feet.y - layout.standby_floor * picture_scale + standby.y / 2});
  anim->_imgDisableCharacter = Picture(disabled, "");
  slot->_characterController = character;

  Node* buttons = RectChild(moving, "_goButtons", size);
  slot->_goButtons = buttons;
  // The big remove target covers the performer: tapping the performer sends it away.
  slot->_btnRemoveBig = ButtonChild(buttons, "_btnRemoveBig", V(layout.remove_big_size), V(layout.remove_big_at), "");
  slot->_btnRemoveBig->node()->GetComponent<engine::Image>()->color = kClear;
  const Vec2 row = V(layout.controls_at);
  const Vec2 control = V(layout.control_size);
  const float step = layout.control_step;
  slot->_btnMute = ButtonChild(buttons, "_btnMute", control, {row.x - step, row.y}, ArtPath(theme, "btn_mute"));
  slot->_btnSolo = ButtonChild(buttons, "_btnSolo", control, row, ArtPath(theme, "btn_solo"));
  slot->_btnRemove = ButtonChild(buttons, "_btnRemove", control, {row.x + step, row.y}, ArtPath(theme, "btn_remove"));
  // The markers sit on their buttons and let touches through to them.
  slot->_goMuteActive = RectChild(buttons, "_goMuteActive", V(layout.marker_size), {row.x - step, row.y});
  Picture(slot->_goMuteActive.get(), ArtPath(theme, "marker_mute"));
  slot->_goSoloActive = RectChild(buttons, "_goSoloActive", V(layout.marker_size), row);
  Picture(slot->_goSoloActive.get(), ArtPath(theme, "marker_solo"));
  return slot;
}

// A palette cell: the drag handler carries the cell's content; the unlock button lies on top.
SoundUIItem* PaletteCell(Node* parent, const std::string& name, Vec2 size, Vec2 at, ScreenInGame* screen,
                         DragItemOnTop* floating) {
  Node* root = RectChild(parent, name, size, at);
  auto* cell = root->AddComponent<SoundUIItem>();
  Node* drag = RectChild(root, "Drag", size);
  drag->AddComponent<engine::Image>()->color = kClear;
  auto* draggable = drag->AddComponent<SoundUIItemDraggable>();
  draggable->_itemDrag = floating;
  draggable->_soundUIItem = cell;
  draggable->_levelController = screen;
  Node* content = StretchedChild(drag, "_goContent");
  cell->_goContent = content;
  cell->_imgIcon = Picture(StretchedChild(content, "_imgIcon"), "");
  cell->_imgDisabled = Picture(StretchedChild(content, "_imgDisabled"), "");
  Node* unlock = StretchedChild(root, "_btnUnlock");
  unlock->AddComponent<engine::Image>()->color = {0.05f, 0.05f, 0.1f, 0.6f};
  cell->_btnUnlock = unlock->AddComponent<engine::Button>();
  return cell;
}

// Clips for every member that has a file; "audio/<member>" through the content folder's loader.
std::vector<std::shared_ptr<engine::AudioClip>> LoadClips(engine::Resources& resources, const std::filesystem::path& folder,
                                                          std::span<const std::string_view> names) {
  std::vector<std::shared_ptr<engine::AudioClip>> clips;
  std::vector<std::string> missing;
  for (std::string_view name : names) {
    if (name == "None" || name.empty()) continue;
    const std::string path = "audio/" + std::string(name);
    std::error_code ec;
    if (!std::filesystem::exists(folder / (path + ".wav"), ec)) {
      missing.push_back(std::string(name));
      continue;
    }
    if (auto clip = resources.Load<engine::AudioClip>(path)) clips.push_back(std::move(clip));
  }
  if (!missing.empty()) {
    std::string list;
    for (auto& m : missing) list += (list.empty() ? "" : ", ") + m;
    engine::Log::Warning("No clip in " + (folder / "audio").string() + " for " + list);
  }
  return clips;
}

size_t LargestTheme(const CharacterConfigSO& sounds) {
  std::map<ThemeEnum, size_t> counts;
  for (const auto& sound : sounds.Characters)
    if (sound) ++counts[sound->Theme];
  size_t largest = 0;
  for (auto& [theme, count] : counts) largest = std::max(largest, count);
  return largest;
}

void BuildManagers(engine::Scene& scene, const Content& content) {
  Node* data_node = scene.CreateRoot("DataManager");
  auto* data = data_node->AddComponent<DataManager>();
  data->GameConfigsList = {content.catalogue.Characters, content.catalogue.Thumbs};
  data->GameDatasList.emplace_back(data_node->AddChild("UserData")->AddComponent<UserData>());
  data->GameDatasList.emplace_back(data_node->AddChild("LevelData")->AddComponent<LevelData>());

  auto* audio = scene.CreateRoot("AudioManager")->AddComponent<Framework::AudioManager>();
  engine::Resources& resources = engine::Engine::Current().resources();
  audio->SetSoundClips(LoadClips(resources, content.folder, SoundNames()));
  audio->SetMusicClips(LoadClips(resources, content.folder, MusicNames()));
  scene.CreateRoot("VibrationManager")->AddComponent<Framework::VibrationManager>();
}

// The remote configuration, the readiness check that starts it and the connectivity poll. They sit in
// the home scene until the loading scene exists; the bootstrap keeps its node across scene loads.
void BuildOnlineServices(engine::Scene& scene) {
  scene.CreateRoot("RemoteConfigControl")->AddComponent<RemoteConfigControl>();
  scene.CreateRoot("ServicesBootstrap")->AddComponent<ServicesBootstrap>();
  scene.CreateRoot("InternetChecker")->AddComponent<Framework::InternetChecker>();
}

ScreenInGame* BuildStage(Node* layer, const Content& content, ThemeEnum theme, DragItemOnTop*& floating) {
  const StageLayout& layout = content.layout;
  Node* root = StretchedChild(layer, "ScreenInGame");
  root->AddComponent<engine::CanvasGroup>();
  auto* screen = root->AddComponent<ScreenInGame>();

  screen->_imgBG = Picture(StretchedChild(root, "_imgBG"), ArtPath(theme, "bg"));
  screen->_imgBG->preserve_aspect = false;

  const std::string speaker = SkeletonPath(theme, "speaker");
  screen->_speaker1 = SkeletonChild(root, "_speaker1", V(layout.speakers[0]), layout.speaker_scale, speaker, "Idle");
  screen->_speaker2 = SkeletonChild(root, "_speaker2", V(layout.speakers[1]), layout.speaker_scale, speaker, "Idle");

  Node* cycle = RectChild(root, "_imgCycle", V(layout.cycle_size), V(layout.cycle_at));
  engine::Image* fill = Picture(cycle, ArtPath(theme, "cycle"));
  fill->type = engine::ImageType::Filled;
  fill->fill_method = engine::FillMethod::Radial360;
  fill->fill_origin = int(engine::FillOriginRadial::Top);
  screen->_imgCycle = fill;

  Node* templates = RectChild(root, "_midiControllerTemplates", {10, 10});
  for (std::string_view name : ThemeNames()) {
    std::optional<ThemeEnum> each = ThemeFromName(name);
    if (each && *each != ThemeEnum::none) screen->_midiControllerTemplates.emplace_back(SlotTemplate(templates, *each, layout));
  }
  Node* anchors = StretchedChild(root, "_midiPositions");
  for (size_t i = 0; i < layout.anchors.size(); ++i)
    screen->_midiPositions.emplace_back(RectChild(anchors, std::to_string(i), {10, 10}, V(layout.anchors[i])));

  screen->_goNative = RectChild(root, "_goNative", V(layout.native_size), V(layout.native_at));
  const Vec2 button = V(layout.button_size);
  auto stage_button = [&](const char* name, const char* picture) {
    return ButtonChild(root, name, button, V(layout.buttons.at(name)), ArtPath(theme, picture));
  };
  screen->_btnHome = stage_button("_btnHome", "btn_home");
  screen->_btnTutorial = stage_button("_btnTutorial", "btn_tutorial");
  screen->_btnSetting = stage_button("_btnSetting", "btn_setting");
  screen->_btnReset = stage_button("_btnReset", "btn_reset");

  // The floating icon is the stage's last child, so it draws above the slots and the palette.
  Node* palette = StretchedChild(root, "_soundUIItemList");
  Node* floating_node = RectChild(root, "DragItemOnTop", V(layout.cell_size));
  floating = floating_node->AddComponent<DragItemOnTop>();
  floating->ImgItem = Picture(floating_node, "");
  const size_t cells = LargestTheme(*content.catalogue.Characters);
  const Vec2 first = V(layout.palette_at), step = V(layout.cell_step);
  for (size_t i = 0; i < cells; ++i) {
    const int column = int(i) % layout.palette_columns, row = int(i) / layout.palette_columns;
    Vec2 at{first.x + step.x * float(column), first.y + step.y * float(row)};
    screen->_soundUIItemList.emplace_back(PaletteCell(palette, std::to_string(i), V(layout.cell_size), at, screen, floating));
  }
  // The cell pattern the stage hides at start.
  screen->_cellItem = PaletteCell(palette, "_cellItem", V(layout.cell_size), first, screen, floating);
  return screen;
}

}  // namespace

std::optional<ThemeEnum> OpeningTheme(const engine::Settings& settings, std::string& error) {
  if (!settings.Has(kStageThemeSetting)) return ThemeEnum::Theme1;
  const std::string name = settings.Get(kStageThemeSetting);
  std::optional<ThemeEnum> theme = ThemeFromName(name);
  if (!theme || *theme == ThemeEnum::none) {
    error = std::string(kStageThemeSetting) + " \"" + name + "\" is not a theme (Theme1 ... Theme6)";
    return std::nullopt;
  }
  return theme;
}

void BuildHomeScene(engine::Scene& scene, const Content& content, ThemeEnum theme) {
  scene.CreateRoot("Main Camera")->AddComponent<engine::Camera>()->background = {0, 0, 0, 1};
  scene.CreateRoot("EventSystem")->AddComponent<engine::EventSystem>();
  BuildManagers(scene, content);
  BuildOnlineServices(scene);

  Node* canvas = scene.CreateRoot("Canvas");
  canvas->AddComponent<engine::Canvas>();
  // One root per layer in layer order, so popups draw above screens and the top layer above both.
  Node* screens = StretchedChild(canvas, "Screen");
  Node* popups = StretchedChild(canvas, "Popup");
  Node* top = StretchedChild(canvas, "AlwaysOnTop");
  DragItemOnTop* floating = nullptr;
  ScreenInGame* stage = BuildStage(screens, content, theme, floating);

  // The UI manager comes after the canvas so every view is built before it initialises them.
  Node* ui = scene.CreateRoot("UIManager");
  auto* manager = ui->AddComponent<UIManager>();
  manager->_arrScreens.emplace_back(stage);
  for (Node* layer : {screens, popups, top}) manager->_layerRectTransforms.emplace_back(layer->GetComponent<engine::RectTransform>());
  ui->AddComponent<StageOpener>()->Theme = theme;
}

void StageOpener::Fields(engine::FieldVisitor& visitor) { visitor.Field("Theme", Theme); }

void StageOpener::Awake() {
  ScreenInGame* stage = UIManager::Instance()->GetScreen<ScreenInGame>();
  if (!stage) {
    engine::Log::Error("StageOpener: there is no stage to open");
    return;
  }
  auto* thumbs = DataManager::Instance()->GetConfig<ThumbConfigSO>();
  const ThumbConfigItem* card = nullptr;
  if (thumbs)
    for (const auto& item : thumbs->GetAllData())
      if (item && item->Theme == Theme) card = item.get();
  if (!card) {
    engine::Log::Error("StageOpener: the catalogue has no card for " + std::string(NameOf(Theme)));
    return;
  }
  stage->SetTheme(Theme, card->BG.Path);
  stage->SetCycleTime(card->CycleTime);
  stage->OnShow();
}

}  // namespace mixstage

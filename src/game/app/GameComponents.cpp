/*
 * Builds the table of component classes that setting overrides are matched against, where the part
 * before the dot names the class, as DataManager does in "DataManager.SaveType=File". It is
 * separate from the registry that RegisterGameClasses fills for scene files, so adding a class to
 * one does not add it to the other.
 */
#include "game/app/GameComponents.h"

#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/app/HomeScene.h"
#include "game/app/Managers.h"
#include "game/app/SceneComponents.h"
#include "game/audio/AudioManager.h"
#include "game/audio/VibrationManager.h"
#include "game/data/DataManager.h"
#include "game/data/Level.h"
#include "game/data/LevelData.h"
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
#include "game/ui/Views.h"

namespace mixstage {

// Each call builds a new table and returns it by value, so the caller owns its copy and can change
// it without affecting another caller's.
engine::ComponentTypes GameComponentTypes() {
  engine::ComponentTypes types;
  // The engine's.
  types.Add<engine::SkeletonAnimation>();
  types.Add<engine::AudioSource>();
  types.Add<engine::Camera>();
  types.Add<engine::SpriteRenderer>();
  types.Add<engine::Button>();
  types.Add<engine::Canvas>();
  types.Add<engine::CanvasGroup>();
  types.Add<engine::EventSystem>();
  types.Add<engine::Image>();
  types.Add<engine::RawImage>();
  types.Add<engine::RectTransform>();
  types.Add<engine::Text>();
  // The game's.
  types.Add<StageOpener>();
  types.Add<GameController>();
  types.Add<FlashManager>();
  // Overrides need the full design name here, "Framework.Invoker", since the prefix is part of the
  // name given in its MIXSTAGE_COMPONENT line.
  types.Add<Framework::Invoker>();
  types.Add<DDOL>();
  // Its frame rate is applied in Start, so a new value has to be in the field before then.
  types.Add<LitmitFps>();
  types.Add<Framework::AudioManager>();
  types.Add<Framework::VibrationManager>();
  types.Add<DataManager>();
  types.Add<Level>();
  types.Add<LevelData>();
  types.Add<UserData>();
  types.Add<CharacterAnimController>();
  types.Add<CharacterController>();
  types.Add<CharacterSoundController>();
  types.Add<MidiController>();
  types.Add<DragItemOnTop>();
  types.Add<ScreenInGame>();
  types.Add<SoundUIItem>();
  types.Add<SoundUIItemDraggable>();
  types.Add<UIManager>();
  types.Add<HomeScreen>();
  types.Add<InGameScreen>();
  types.Add<LosePopup>();
  types.Add<WinPopup>();
  types.Add<TabBase>();
  return types;
}

}  // namespace mixstage

/*
 * Fills one component registry with the engine's classes, then the framework's, then the game's
 * own, so that scene and template files can be built from class names. Most lines just add a
 * class; the exceptions attach a named action or hand the registry to another registering
 * function. CheckSceneFiles runs it on an engine of its own before any template is built, so that
 * check knows the same classes as any other engine filled here.
 */
#include "game/app/GameClasses.h"

#include "engine/EngineClasses.h"
#include "framework/FrameworkClasses.h"
#include "game/ads/AdsActions.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AppOpenAdManager.h"
#include "game/ads/ItemNativeAds.h"
#include "game/ads/MRECCollapManager.h"
#include "game/ads/MainThreadDispatcher.h"
#include "game/ads/NativeAdsLoadOnce.h"
#include "game/ads/RemoteConfigControl.h"
#include "game/ads/SecondaryAdsManager.h"
#include "game/ads/ServicesBootstrap.h"
#include "game/app/HomeScene.h"
#include "game/app/LoadingControl.h"
#include "game/app/Managers.h"
#include "game/app/SceneComponents.h"
#include "game/audio/AudioManager.h"
#include "game/audio/VibrationManager.h"
#include "game/data/DataManager.h"
#include "game/data/Level.h"
#include "game/data/LevelData.h"
#include "game/data/UserData.h"
#include "game/notifications/NotificationManager.h"
#include "game/stage/CharacterAnimController.h"
#include "game/stage/CharacterController.h"
#include "game/stage/CharacterSoundController.h"
#include "game/stage/DragItemOnTop.h"
#include "game/stage/EventChanger.h"
#include "game/stage/ImageChanger.h"
#include "game/stage/MidiController.h"
#include "game/stage/ScreenInGame.h"
#include "game/stage/SoundUIItem.h"
#include "game/stage/SoundUIItemDraggable.h"
#include "game/stage/ThemeAssetHolder.h"
#include "game/ui/BreakAdsPopup.h"
#include "game/ui/NoInternetPopup.h"
#include "game/ui/RateUsPopup.h"
#include "game/ui/ReviewClient.h"
#include "game/ui/SettingsPopup.h"
#include "game/ui/SleepModeController.h"
#include "game/ui/ThumbSelectScreen.h"
#include "game/ui/TutorialPopup.h"
#include "game/ui/UIManager.h"
#include "game/ui/ViewShownEvent.h"
#include "game/ui/Views.h"

namespace mixstage {

// A component that scene files name needs a line here. The list behind GameComponentTypes, which
// setting overrides go by, is a separate one and has to be extended as well.
void RegisterGameClasses(engine::ComponentRegistry& classes) {
  engine::RegisterEngineClasses(classes);
  Framework::RegisterFrameworkClasses(classes);
  // Managers and scene helpers.
  classes.Add<DataManager>();
  classes.Add<UserData>();
  classes.Add<LevelData>();
  // The audio and vibration managers, and Invoker below, live in the Framework namespace but have
  // their headers under game/, so they are added here by their qualified names.
  classes.Add<Framework::AudioManager>();
  classes.Add<Framework::VibrationManager>();
  classes.Add<UIManager>();
  classes.Add<GameController>();
  classes.Add<FlashManager>();
  classes.Add<Framework::Invoker>();
  classes.Add<DDOL>();
  classes.Add<LitmitFps>();
  // BuildHomeScene also adds this one in code, to the first root node that holds a UIManager, and
  // only when an opening theme was given.
  classes.Add<StageOpener>();
  classes.Add<LoadingControl>();
  classes.Add<Level>();
  // Remote configuration and its start-up check (in the home scene until the loading scene exists).
  classes.Add<RemoteConfigControl>();
  classes.Add<ServicesBootstrap>();
  // The ad facade, its controllers and native slots (the singletons in the home scene until the
  // loading scene exists).
  classes.Add<AdsManager>();
  // LoadingControl and StageOpener reach this controller through its static instance and carry on
  // when there is none; LoadingControl then logs a warning and lets the home scene in at once.
  classes.Add<AppOpenAdManager>();
  classes.Add<MainThreadDispatcher>();
  // The string is the name the action is registered under, independent of the C++ method's name.
  // The lambda ignores the Json argument, so whatever is passed with the action has no effect.
  classes.Add<SecondaryAdsManager>().Action("LoadBannerAds",
                                            [](SecondaryAdsManager& s, const engine::Json&) { s.LoadBannerAds(); });
  AdsActions::Register(classes);
  classes.Add<GamePortrait::MRECCollapManager>();
  classes.Add<NativeAdsLoadOnce>();
  classes.Add<ItemNativeAds>();
  classes.Add<GunItemNativeAds>();
  classes.Add<NotificationManager>();
  classes.Add<services::NotificationService>();
  // The stage.
  classes.Add<ScreenInGame>();
  classes.Add<MidiController>();
  classes.Add<CharacterController>();
  classes.Add<CharacterAnimController>();
  classes.Add<CharacterSoundController>();
  classes.Add<SoundUIItem>();
  classes.Add<SoundUIItemDraggable>();
  classes.Add<DragItemOnTop>();
  // The stage's theme art.
  classes.Add<ThemeAssetHolder>();
  classes.Add<ImageChanger>();
  classes.Add<EventChanger>();
  // Views of the shell.
  classes.Add<HomeScreen>();
  classes.Add<InGameScreen>();
  classes.Add<LosePopup>();
  classes.Add<WinPopup>();
  classes.Add<TabBase>();
  // OpenStage looks this screen up through the UIManager and lets it open the card; without it,
  // OpenStage sets the theme and cycle time on the stage itself.
  classes.Add<ThumbSelectScreen>();
  classes.Add<ThumbSelectUIBigItem>();
  classes.Add<ThumbSelectUIItem>();
  classes.Add<SleepModeController>();
  classes.Add<SettingsPopup>();
  classes.Add<TutorialPopup>();
  classes.Add<RateUsPopup>();
  classes.Add<ReviewClient>();
  classes.Add<BreakAdsPopup>();
  classes.Add<NoInternetPopup>();
  classes.Add<PopupLoadAds>();
  classes.Add<ViewShownEvent>();
}

}  // namespace mixstage

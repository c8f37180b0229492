// The stage: seven slots on their anchors, the sound palette, the cycle indicator, the speakers and
// the play loop that starts every performer's verse on the same frame, pass after pass. Its code lies
// by concern: the view, theme, slots and buttons (ScreenInGame.cpp), the play loop
// (ScreenInGamePlayLoop.cpp), the palette (ScreenInGamePalette.cpp), the drop targets
// (ScreenInGameDrop.cpp) and the keyboard (StageKeyboard).
#pragma once

#include <memory>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/KeyHandler.h"
#include "game/data/Enums.h"
#include "game/stage/MidiController.h"
#include "game/stage/SlotOwner.h"
#include "game/stage/SoundUIItem.h"
#include "game/stage/StageKeyboard.h"
#include "game/ui/UIBase.h"

class CharacterConfigSO;

class ScreenInGame : public ScreenBase, public engine::KeyHandler, public SlotOwner {
  MIXSTAGE_COMPONENT(ScreenInGame, "ScreenInGame")

 public:
  // Slots on the stage, whatever the number of anchors.
  static constexpr int kSlotCount = 7;
  // Seconds between the first performer's drop and its first verse.
  static constexpr double kFirstPassDelay = 1.0;
  // Seconds between two slots' starts in the reset wave.
  static constexpr float kResetStagger = 0.1f;
  // The preference counting passes over the installation's life.
  static constexpr const char* kCountRateKey = "count_rate";
  // The preference counting resets that cleared performers.
  static constexpr const char* kRatingKey = "Rating";
  // count_rate readings that bring the rating popup and open the facade's interstitial gate.
  static constexpr int kRatePopupPass = 5;
  static constexpr int kDoneAdsPass = 6;
  // The Rating reading (before its increment) that brings the rating popup.
  static constexpr int kRatePopupReset = 3;
  // The ad placements of the home and reset buttons.
  static constexpr const char* kHomePlacement = "click_back_home";
  static constexpr const char* kResetPlacement = "click_reset";

  // Raised with the new theme after every SetTheme, once the slots are placed; the theme art listens.
  engine::Event<ThemeEnum> OnThemeChange;

  // Designer fields, in declaration order (see Fields).
  engine::Handle<SoundUIItem> _cellItem;
  std::vector<engine::Handle<SoundUIItem>> _soundUIItemList;
  std::vector<engine::Handle<MidiController>> _midiControllerTemplates;
  std::vector<engine::Handle<MidiController>> _midiControllerList;
  std::vector<engine::Handle<engine::Node>> _midiPositions;
  engine::Handle<engine::Node> _goNative;
  engine::Handle<engine::Button> _btnHome;
  engine::Handle<engine::Button> _btnTutorial;
  engine::Handle<engine::Button> _btnSetting;
  engine::Handle<engine::Button> _btnReset;
  engine::Handle<engine::Image> _imgCycle;
  engine::Handle<engine::Image> _imgBG;
  engine::Handle<engine::SkeletonAnimation> _speaker1;
  engine::Handle<engine::SkeletonAnimation> _speaker2;
  bool _isPlaying = false;
  bool _isPlayVerse1 = false;
  // The soloed sound's index; -1 without a solo.
  int SoloIndex = -1;
  ThemeEnum _currentTheme = ThemeEnum::Theme1;
  float _cycleTime = 4.8f;

  // The base view's fields, then every field above; _playLoopTask as whether it runs.
  void Fields(engine::FieldVisitor& visitor) override;

  // Hides the screen, resets the verse order and the indicator, and loads Theme1.
  void OnInit(UIManager* uiManager) override;
  // Shows the screen, starts the MREC overlay's cycle, shows the native area, idles the speakers and
  // refills the palette.
  void OnShow() override;
  // Hides the screen and the native area; the play loop is left as it is.
  void OnHide() override;

  // Loads a theme's slots (the background only changes when `bgSprite` is given) and raises
  // OnThemeChange. Neither the play loop nor the palette changes.
  void SetTheme(ThemeEnum theme, const std::string& bgSprite = "");
  // The length of one pass in seconds.
  void SetCycleTime(float time) { _cycleTime = time; }
  ThemeEnum CurrentTheme() const { return _currentTheme; }
  // Seven slots of the current theme on the anchors: reused when the first slot already has that
  // theme, else rebuilt from the theme's template.
  void LoadListMidi();
  // Palette cell i shows the current theme's sound i; the cells beyond hide.
  void LoadSoundList();
  // Starts one pass after `delay` seconds; each pass hands over to the next.
  engine::Task IEPlayLoop(float delay);
  // Stops the indicator's tweens and turns it back to zero.
  void ResetCycle();
  // "Play" on both speakers while active, "Idle" otherwise; never restarts a running animation.
  void ActiveSpeaker(bool active);
  // Starts the loop for a first performer; stops everything once the stage is empty.
  void UpdateListCharacter();
  // Stops the loop and releases every slot in a wave 0.1 s apart.
  void RemoveAllMidi();
  // HandleMute / HandleUnMute on every slot in list order.
  void MuteAllMidi() override;
  void UnMuteAllMidi() override;
  // The first slot whose last sound is the solo; null without a solo or such a slot.
  MidiController* GetSoloMidi() override;
  // The slots' view of the solo: SoloIndex.
  int SoloSound() const override;
  void SetSoloSound(int index) override;
  // A slot's release is over: ReActiveSoundItem(index), then UpdateListCharacter.
  void OnSlotReleased(int index) override;
  // Frees the palette cell of sound `index`, unless a filled slot still holds that sound.
  void ReActiveSoundItem(int index);
  // Highlights the slots whose hit box holds the dragged node; null lights none.
  void CheckDrag(engine::Node* tfCheck);
  // Clicks, then gives the cell's sound to every empty, settled slot whose hit box holds the node.
  void CheckDrop(engine::Node* tfCheck, SoundUIItem* soundUIItem);
  // Home button: the click_back_home opportunity, then the stage is cleared (when it holds
  // performers), hidden, and the theme selection screen shown.
  void ClickHome();
  // Reset button: the click_reset opportunity, then, when the stage holds performers, the reset wave
  // and one more on "Rating" (the rating popup when it read 3).
  void ClickReset();
  // Tutorial button: banner and native area off, the tutorial popup up.
  void ClickTutorial();
  // Settings button: native area off, the settings popup up; the banner stays.
  void ClickSetting();
  // Activates or deactivates the native advertisement area.
  void ShowNative(bool isShow);
  // At the end of a full cycle: pauses for the ad-break popup when an interstitial can show, else the
  // next pass (verse 1) starts on the next frame.
  void CheckShowBreakAds();
  // After the ad break: the native area back, and the play loop again (verse 1 first) when a slot
  // holds a performer and the loop is not running.
  void BackFromBreakAds();
  // Records the cell's sound as unlocked in the current theme and hides its unlock button.
  void CallUnlockSoundItem(SoundUIItem* soundUIItem);

  // Whether the slot's hit box holds the x and y of the node's world position.
  static bool IsHit(const MidiController& slot, engine::Node* tfCheck);
  // The running play-loop task.
  const engine::TaskHandle& PlayLoopTask() const { return _playLoopTask; }

  // Keyboard play while the stage shows (StageKeyboard); made on the first key.
  bool OnKey(const engine::KeyEvent& key, engine::EventSystem& events) override;
  // The keyboard's focus and pick; null before the first key.
  const StageKeyboard* Keyboard() const { return _keyboard.get(); }

 private:
  // The catalogue the palette and the drops read; null (with an error) when the data manager has none.
  static const CharacterConfigSO* Catalogue();
  void StartPlayLoop(float delay);
  // Whether any slot holds a performer.
  bool HasAnyMidi() const;
  // The rating popup at the fifth pass, the facade's gate at the sixth.
  void CheckPassCounters(int countRate);
  // Tells the stage's observers that the play loop started or stopped, and why.
  void RecordLoop(const char* kind, const char* why);
  void ClearIndicator();

  engine::TaskHandle _playLoopTask;
  std::unique_ptr<StageKeyboard> _keyboard;
};

// The theme selection screen (the home screen): the catalogue's theme cards two to a row with one
// native advertisement cell after the first row, the menu music, a pulse running over the cards one
// after another, the settings button and the idle prompt. A card offers the "click_theme"
// interstitial, then opens the stage on its theme.
#pragma once

#include <vector>

#include "engine/core/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/ThumbConfigItem.h"
#include "game/ui/SleepModeController.h"
#include "game/ui/UIBase.h"

// One theme card.
class ThumbSelectUIItem : public engine::Component {
  MIXSTAGE_COMPONENT(ThumbSelectUIItem, "ThumbSelectUIItem")
 public:
  engine::Handle<engine::Image> _imgIcon;
  engine::Handle<engine::Button> _btnSelect;
  engine::Handle<engine::Text> _nameTMP;
  // The record shown; kept when SetData hides the card.
  const ThumbConfigItem* _cachedData = nullptr;
  float _delayScaleTime = 0;

  const ThumbConfigItem* Data() const { return _cachedData; }
  // Shows the card with the record's icon and title (in the record's colour, the label's alpha kept),
  // or hides it for none.
  void SetData(const ThumbConfigItem* data, float delayScaleTime);
  // Offers the "click_theme" interstitial; when it is over, the screen opens this card's theme.
  void ClickThumb();

  void Fields(engine::FieldVisitor& visitor) override;

 protected:
  void Awake() override;
};

// One row of two cards.
class ThumbSelectUIBigItem : public engine::Component {
  MIXSTAGE_COMPONENT(ThumbSelectUIBigItem, "ThumbSelectUIBigItem")
 public:
  engine::Handle<ThumbSelectUIItem> _thumbItem1;
  engine::Handle<ThumbSelectUIItem> _thumbItem2;

  engine::Node* GoThumb1() const { return _thumbItem1 ? _thumbItem1->node() : nullptr; }
  engine::Node* GoThumb2() const { return _thumbItem2 ? _thumbItem2->node() : nullptr; }
  void SetData1(const ThumbConfigItem* data);
  void SetData2(const ThumbConfigItem* data);

  void Fields(engine::FieldVisitor& visitor) override;
};

class ThumbSelectScreen : public ScreenBase {
  MIXSTAGE_COMPONENT(ThumbSelectScreen, "ThumbSelectScreen")
 public:
  // Designer fields, in declaration order.
  engine::Handle<ThumbSelectUIBigItem> _cellItem;
  engine::Handle<engine::Node> _cellNative;
  std::vector<engine::Handle<ThumbSelectUIBigItem>> _thumbSelectUIItemList;
  std::vector<engine::Handle<engine::Node>> _nativeList;
  engine::Handle<engine::Button> _btnSetting;
  engine::Handle<SleepModeController> _sleepModeController;
  engine::TaskHandle _scaleTask;

  // Seconds between two cards' pulses, and of one pulse (there and back).
  static constexpr double kPulseSpacing = 2;
  static constexpr double kPulseSeconds = 1;
  static constexpr float kPulseScale = 1.1f;

  // The base initialisation, one touch at a time, the settings button, and the list, built once.
  void OnInit(UIManager* uiManager) override;
  // Shows the screen with the overlay cycle, the native cell, the menu music, the pulse and the idle timer.
  void OnShow() override;
  // Hides the screen and stops the pulse and the idle timer.
  void OnHide() override;

  // Opens the stage on the card's theme, its background and cycle length, and hides this screen.
  void ClickThumbItem(ThumbSelectUIItem* item);
  // The same without the click sound, for a card's record.
  void OpenTheme(const ThumbConfigItem& data);
  void ShowNative(bool isShow);
  // One pass of the pulse: each shown card, in reading order, 2 s apart; then the next pass.
  engine::Task ShowAnimThumb();
  void StopAnimThumb();
  void ClickSetting();

  void Fields(engine::FieldVisitor& visitor) override;

 private:
  void LoadThumb();
};

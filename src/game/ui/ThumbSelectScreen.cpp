/*
 * Lays the themes out as cards, two to a row, pulses them in turn and opens the stage for the
 * chosen one. LoadThumb builds the rows at initialisation. A press travels from the card through
 * an interstitial to ClickThumbItem and on to OpenTheme, which prepares the stage before this
 * screen hides. OnShow starts the music, the pulse task and the idle tracking; OnHide ends the
 * last two, while OpenTheme stops the music.
 */
#include "game/ui/ThumbSelectScreen.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/tween/TweenManager.h"
#include "game/audio/AudioManager.h"
#include "game/data/DataManager.h"
#include "game/data/ThumbConfigSO.h"
#include "game/stage/ScreenInGame.h"
#include "game/ui/AdCalls.h"
#include "game/ui/SettingsPopup.h"
#include "game/ui/UIManager.h"

// --- ThumbSelectUIItem

void ThumbSelectUIItem::Fields(engine::FieldVisitor& visitor) {
  visitor.Field("_imgIcon", _imgIcon);
  visitor.Field("_btnSelect", _btnSelect);
  visitor.Field("_nameTMP", _nameTMP);
  // The data pointer is visited as its theme's number through a local, so a value the visitor
  // writes back does not reach the card. Without data it reads 0.
  int theme = _cachedData ? int(_cachedData->Theme) : 0;
  visitor.Field("_cachedData", theme);
  visitor.Field("_delayScaleTime", _delayScaleTime);
}

void ThumbSelectUIItem::Awake() {
  if (_btnSelect) _btnSelect->on_click.AddListener([this] { ClickThumb(); });
}

// Null hides the card, as for the second half of an odd last row. The card keeps the pointer and
// not a copy, so the catalogue entry has to outlive it.
void ThumbSelectUIItem::SetData(const ThumbConfigItem* data, float delayScaleTime) {
  if (!data) {
    node()->SetActive(false);
    return;
  }
  node()->SetActive(true);
  _cachedData = data;
  if (_imgIcon) _imgIcon->sprite = data->Icon.Path;
  _delayScaleTime = delayScaleTime;
  if (_nameTMP) {
    _nameTMP->text = data->Name;
    // Only the catalogue's red, green and blue are used: a label with alpha 1 keeps it even if the
    // entry's colour has alpha 0.
    const float alpha = _nameTMP->color.a;
    _nameTMP->color = data->_textColor;
    _nameTMP->color.a = alpha;
  }
}

void ThumbSelectUIItem::ClickThumb() {
  // The answer may come after an advertisement, when the card could be gone, hence the handle.
  engine::Handle<ThumbSelectUIItem> self(this);
  AdCalls::ShowInterstitial("click_theme", [self] {
    if (!self) return;
    if (auto* screen = UIManager::Instance()->GetScreen<ThumbSelectScreen>()) screen->ClickThumbItem(self.get());
  });
}

// --- ThumbSelectUIBigItem

void ThumbSelectUIBigItem::Fields(engine::FieldVisitor& visitor) {
  visitor.Field("_thumbItem1", _thumbItem1);
  visitor.Field("_thumbItem2", _thumbItem2);
}

void ThumbSelectUIBigItem::SetData1(const ThumbConfigItem* data) {
  if (_thumbItem1) _thumbItem1->SetData(data, 0);
}

void ThumbSelectUIBigItem::SetData2(const ThumbConfigItem* data) {
  if (_thumbItem2) _thumbItem2->SetData(data, 0);
}

// --- ThumbSelectScreen

void ThumbSelectScreen::Fields(engine::FieldVisitor& visitor) {
  ScreenBase::Fields(visitor);
  visitor.Field("_cellItem", _cellItem);
  visitor.Field("_cellNative", _cellNative);
  visitor.Field("_thumbSelectUIItemList", _thumbSelectUIItemList);
  visitor.Field("_nativeList", _nativeList);
  visitor.Field("_btnSetting", _btnSetting);
  visitor.Field("_sleepModeController", _sleepModeController);
  bool pulsing = _scaleTask.IsRunning();
  visitor.Field("_scaleTask", pulsing);
}

void ThumbSelectScreen::OnInit(UIManager* uiManager) {
  ScreenBase::OnInit(uiManager);
  // This is a setting of the application, so it stays in force after this screen is hidden until
  // something sets it again.
  engine().app().multi_touch_enabled = false;
  if (_btnSetting) {
    _btnSetting->on_click.RemoveAllListeners();
    _btnSetting->on_click.AddListener([this] { ClickSetting(); });
  }
  LoadThumb();
}

void ThumbSelectScreen::LoadThumb() {
  // Without the catalogue asset (the data manager reports that) the list is empty, as for no themes.
  static const ThumbConfigSO::ThumbList kNone;
  auto* config = DataManager::Instance()->GetConfig<ThumbConfigSO>();
  const auto& thumbs = config ? config->GetAllData() : kNone;
  const size_t n = thumbs.size();
  for (auto& native : _nativeList)
    if (native) native->SetActive(false);
  // Rounds up: 5 themes give 2 + 1 = 3 rows, and the last row holds one card.
  const size_t rows = n / 2 + n % 2;
  // Rows are only added, never removed, so a later load reuses them. Without the template the loop
  // ends at once and only existing rows are filled.
  while (_thumbSelectUIItemList.size() < rows && _cellItem) {
    engine::Node* copy = engine::Instantiate(*_cellItem->node(), _cellItem->node()->parent());
    // Named by their place in the list, so a row's path reads ".../List/1/_thumbItem2".
    copy->set_name(std::to_string(_thumbSelectUIItemList.size()));
    _thumbSelectUIItemList.push_back(copy->GetComponent<ThumbSelectUIBigItem>());
  }
  for (size_t i = 0; i < rows && i < _thumbSelectUIItemList.size(); ++i) {
    ThumbSelectUIBigItem* row = _thumbSelectUIItemList[i].get();
    if (!row) continue;
    row->node()->SetActive(true);
    // Moving each row to the end in turn makes the order on screen follow the list, with room for
    // the native cell right after the row it belongs to.
    row->node()->MoveToLast();
    row->SetData1(thumbs[2 * i].get());
    row->SetData2(2 * i + 1 < n ? thumbs[2 * i + 1].get() : nullptr);
    bool any_active = false;
    // One native cell is enough for the list. All were hidden above, so row 0 finds none active
    // and shows one, and the later rows skip this part: the order becomes row 0, native, row 1,
    // row 2.
    for (auto& native : _nativeList) any_active = any_active || (native && native->active_self());
    if (any_active) continue;
    engine::Node* cell = nullptr;
    for (auto& native : _nativeList)
      if (native && !native->active_self()) {
        cell = native.get();
        break;
      }
    if (!cell && _cellNative) {
      cell = engine::Instantiate(*_cellNative, _cellNative->parent());
      cell->set_name("Native" + std::to_string(_nativeList.size()));
      _nativeList.push_back(cell);
    }
    if (!cell) continue;
    cell->SetActive(true);
    cell->MoveToLast();
  }
  // Rows left from a longer list are hidden and kept for reuse.
  for (size_t i = rows; i < _thumbSelectUIItemList.size(); ++i)
    if (auto& row = _thumbSelectUIItemList[i]) row->node()->SetActive(false);
}

void ThumbSelectScreen::OnShow() {
  ScreenBase::OnShow();
  AdCalls::ShowCollap();
  ShowNative(true);
  Framework::AudioManager::Instance()->PlayMusic(EMusic::bgm, 1);
  // Stopping the earlier task first keeps two pulse loops from running when the screen is shown
  // twice in a row.
  StopTask(_scaleTask);
  _scaleTask = StartTask(ShowAnimThumb());
  if (_sleepModeController) _sleepModeController->StartTracking();
}

void ThumbSelectScreen::OnHide() {
  ScreenBase::OnHide();
  StopTask(_scaleTask);
  if (_sleepModeController) _sleepModeController->StopTracking();
}

// Sends one wave of pulses over the cards, waits until its last slot has passed and repeats until
// the task is stopped. At a spacing of 0.5, row 1 pulses at 1.0 and 1.5, and three rows make a
// wave of 3 seconds. Hidden cards are skipped but keep their time slot.
engine::Task ThumbSelectScreen::ShowAnimThumb() {
  auto pulse = [this](engine::Node* card, double delay) {
    if (!card || !card->active_self()) return;
    // A pulse still under way is ended and the size put back to 1, so growth cannot add up from
    // wave to wave.
    engine().tweens().Kill(card);
    card->local_scale = {1, 1, 1};
    // Two Yoyo loops are one growth and one return, so a pulse lasts twice kPulseSeconds after its
    // delay.
    engine().tweens().Scale(card, kPulseScale, kPulseSeconds).SetLoops(2, engine::LoopType::Yoyo).SetDelay(delay);
  };
  for (;;) {
    for (size_t i = 0; i < _thumbSelectUIItemList.size(); ++i) {
      ThumbSelectUIBigItem* row = _thumbSelectUIItemList[i].get();
      if (!row) continue;
      pulse(row->GoThumb1(), 2 * kPulseSpacing * double(i));
      pulse(row->GoThumb2(), 2 * kPulseSpacing * double(i) + kPulseSpacing);
    }
    co_await engine::Wait(2 * kPulseSpacing * double(_thumbSelectUIItemList.size()));
  }
}

void ThumbSelectScreen::StopAnimThumb() { StopTask(_scaleTask); }

void ThumbSelectScreen::ShowNative(bool isShow) {
  for (auto& native : _nativeList)
    if (native) native->SetActive(isShow);
}

void ThumbSelectScreen::ClickThumbItem(ThumbSelectUIItem* item) {
  Framework::AudioManager::Instance()->PlaySound(ESound::click, 1, 0, false, false, 0);
  if (!item || !item->Data()) {
    engine::Log::Error("ThumbSelectScreen: the card has no theme to open");
    return;
  }
  OpenTheme(*item->Data());
}

// The theme is set before the stage is shown, since its OnShow fills the palette from it. This
// screen hides last. If there is no stage, the early return leaves the music and the cards as they
// were.
void ThumbSelectScreen::OpenTheme(const ThumbConfigItem& data) {
  ScreenInGame* stage = UIManager::Instance()->GetScreen<ScreenInGame>();
  if (!stage) return;  // the manager has said why
  stage->SetTheme(data.Theme, data.BG.Path);
  stage->SetCycleTime(data.CycleTime);
  Framework::AudioManager::Instance()->StopMusic(EMusic::bgm);
  stage->OnShow();
  // OnHide does not touch the native cells, so they are hidden separately here.
  ShowNative(false);
  OnHide();
}

void ThumbSelectScreen::ClickSetting() {
  Framework::AudioManager::Instance()->PlaySound(ESound::click, 1, 0, false, false, 0);
  // SettingsPopup shows the native cells again after its closing motion if this screen is still
  // showing.
  ShowNative(false);
  UIManager::Instance()->ShowPopup<SettingsPopup>();
}

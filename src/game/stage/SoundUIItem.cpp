// Palette cell display: icon, in-use picture and the lock state read from the user record.
#include "game/stage/SoundUIItem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "game/ads/AdsManager.h"
#include "game/audio/AudioManager.h"
#include "game/data/CharacterConfigSO.h"
#include "game/data/DataManager.h"
#include "game/data/UserData.h"
#include "game/stage/ScreenInGame.h"
#include "game/ui/UIManager.h"

namespace {

void SetNodeActive(engine::Component* component, bool active) {
  if (component) component->node()->SetActive(active);
}

// Whether the user record lists `data` as unlocked; adds an empty entry for a theme it lacks.
bool IsUnlocked(const CharacterSoundData& data) {
  UserData* user = DataManager::Instance()->GetData<UserData>();
  if (!user) {
    engine::Log::Error("SoundUIItem: no user record; the sound shows as locked.");
    return false;
  }
  auto& list = user->GetUserSaveData()->UnlockedThumbSoundList;
  auto entry =
      std::find_if(list.begin(), list.end(), [&](const UnlockedThumbSound& e) { return e.Theme == data.Theme; });
  if (entry == list.end()) {
    list.push_back(UnlockedThumbSound{data.Theme, {}});
    return false;
  }
  return std::find(entry->UnlockedSound.begin(), entry->UnlockedSound.end(), data.Index) != entry->UnlockedSound.end();
}

// The reward of a click on `cell` while it showed sound `index`. The reward may come long after the
// click (a rewarded advertisement left early pays out at a later interstitial's close), when the cell
// shows another theme's sound or is gone: the sound that was clicked is the one unlocked.
void UnlockRewarded(const engine::Handle<SoundUIItem>& cell, int index) {
  ScreenInGame* stage = UIManager::Instance()->GetScreen<ScreenInGame>();
  if (stage && cell && cell->Index() == index) {
    stage->CallUnlockSoundItem(cell.get());
    return;
  }
  const CharacterConfigSO* catalogue = DataManager::Instance()->GetConfig<CharacterConfigSO>();
  const CharacterSoundData* data = catalogue ? catalogue->GetData(index) : nullptr;
  UserData* user = DataManager::Instance()->GetData<UserData>();
  if (!data || !user) {
    engine::Log::Error("SoundUIItem: the unlock of sound " + std::to_string(index) + " cannot be recorded.");
    return;
  }
  user->UnlockSoundItem(index, data->Theme);
}

}  // namespace

void SoundUIItem::Fields(engine::FieldVisitor& visitor) {
  visitor.Field("_imgIcon", _imgIcon);
  visitor.Field("_imgDisabled", _imgDisabled);
  visitor.Field("_goContent", _goContent);
  visitor.Field("_btnUnlock", _btnUnlock);
  visitor.Field("_index", _index);
}

void SoundUIItem::Awake() {
  if (!_btnUnlock) return;
  _btnUnlock->on_click.RemoveAllListeners();
  _btnUnlock->on_click.AddListener([this] { ClickUnlock(); });
}

void SoundUIItem::ClickUnlock() {
  Framework::AudioManager::Instance()->PlaySound(ESound::click);
  AdsManager* ads = AdsManager::instance.get();
  if (!ads) {
    engine::Log::Error("SoundUIItem: there is no ad facade; the sound stays locked.");
    return;
  }
  engine::Handle<SoundUIItem> self(this);
  const int index = _index;
  ads->ShowRewardVideo([self, index] { UnlockRewarded(self, index); }, "");
}

void SoundUIItem::SetData(const CharacterSoundData* data) {
  if (!data) {
    node()->SetActive(false);
    return;
  }
  node()->SetActive(true);
  _index = data->Index;
  if (_imgIcon) _imgIcon->sprite = data->IconActive.Path;
  if (_imgDisabled) _imgDisabled->sprite = data->IconDisable.Path;
  SetUsing(false);
  SetNodeActive(_btnUnlock.get(), false);
  if (!data->IsLock) return;
  if (!IsUnlocked(*data)) SetNodeActive(_btnUnlock.get(), true);
}

void SoundUIItem::SetUsing(bool isUsing) {
  SetNodeActive(_imgIcon.get(), !isUsing);
  SetNodeActive(_imgDisabled.get(), isUsing);
}

void SoundUIItem::Unlock() { SetNodeActive(_btnUnlock.get(), false); }

void SoundUIItem::ShowContent(bool isShow) {
  if (_goContent) _goContent->SetActive(isShow);
}

std::string SoundUIItem::GetIcon() const { return _imgIcon ? _imgIcon->sprite : std::string(); }

bool SoundUIItem::IsUsing() const { return _imgDisabled && _imgDisabled->node()->active_self(); }

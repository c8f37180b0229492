// Palette cell display: icon, in-use picture and the lock state read from the user record.
#include "game/ui/SoundUIItem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "game/data/DataManager.h"
#include "game/data/UserData.h"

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
  // The list is taken by reference from the save data, so the entry added below stays in the
  // player's record.
  auto& list = user->GetUserSaveData()->UnlockedThumbSoundList;
  auto entry = std::find_if(list.begin(), list.end(), [&](const UnlockedThumbSound& e) { return e.Theme == data.Theme; });
  if (entry == list.end()) {
    list.push_back(UnlockedThumbSound{data.Theme, {}});
    return false;
  }
  // Indices are looked up within one theme's entry, so unlocking sound 3 in one theme leaves sound
  // 3 of another theme locked.
  return std::find(entry->UnlockedSound.begin(), entry->UnlockedSound.end(), data.Index) != entry->UnlockedSound.end();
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
  if (_btnUnlock) _btnUnlock->on_click.RemoveAllListeners();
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
  // Cells are reused when the theme changes, so the in-use state of the previous sound is cleared
  // here.
  SetUsing(false);
  // The button is hidden first for the same reason and returns only for a locked sound. The record
  // is not asked about free sounds, so they never add a theme entry.
  SetNodeActive(_btnUnlock.get(), false);
  if (!data->IsLock) return;
  if (!IsUnlocked(*data)) SetNodeActive(_btnUnlock.get(), true);
}

// Exactly one of the two pictures is switched on. There is no separate flag: IsUsing reads the
// state back from _imgDisabled, so this is the place to change it.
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

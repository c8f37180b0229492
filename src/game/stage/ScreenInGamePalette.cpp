// The stage's sound palette: a cell per sound of the theme, a cell freed when no slot holds its sound
// any more, and an unlock earned with a rewarded advertisement, kept in the user record.
#include "game/stage/ScreenInGame.h"

#include "engine/core/Log.h"
#include "game/data/CharacterConfigSO.h"
#include "game/data/DataManager.h"
#include "game/data/UserData.h"

const CharacterConfigSO* ScreenInGame::Catalogue() {
  const CharacterConfigSO* config = DataManager::Instance()->GetConfig<CharacterConfigSO>();
  if (!config) engine::Log::Error("ScreenInGame: no CharacterConfigSO in the data manager.");
  return config;
}

void ScreenInGame::LoadSoundList() {
  const CharacterConfigSO* config = Catalogue();
  std::vector<const CharacterSoundData*> sounds;
  if (config) sounds = config->GetAllDataTheme(_currentTheme);
  if (sounds.size() > _soundUIItemList.size())
    engine::Log::Warning("ScreenInGame: the palette has fewer cells than the theme has sounds.");
  for (size_t i = 0; i < _soundUIItemList.size(); ++i) {
    SoundUIItem* cell = _soundUIItemList[i].get();
    if (!cell) continue;
    cell->SetData(i < sounds.size() ? sounds[i] : nullptr);
  }
}

void ScreenInGame::ReActiveSoundItem(int index) {
  // A released slot reports the last sound it held even when it was empty and that sound has moved
  // to another slot since; the cell stays in use while any slot still holds the sound.
  for (auto& slot : _midiControllerList)
    if (slot && slot->HasMidi() && slot->_characterController->Index() == index) return;
  for (auto& cell : _soundUIItemList)
    if (cell && cell->Index() == index) {
      cell->SetUsing(false);
      return;
    }
}

void ScreenInGame::CallUnlockSoundItem(SoundUIItem* soundUIItem) {
  if (!soundUIItem) return;
  UserData* user = DataManager::Instance()->GetData<UserData>();
  if (!user) {
    engine::Log::Error("ScreenInGame: no user record; the unlock is not kept.");
  } else {
    user->UnlockSoundItem(soundUIItem->Index(), _currentTheme);
  }
  soundUIItem->Unlock();
}

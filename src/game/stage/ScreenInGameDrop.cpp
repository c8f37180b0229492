// The stage's drop targets: which slots a dragged icon is over (lit while it hovers), and the drop
// that gives the icon's sound to every empty, settled slot under it.
#include "game/stage/ScreenInGame.h"

#include "engine/render/RectUtility.h"
#include "engine/ui/NodePlacement.h"
#include "game/audio/AudioManager.h"
#include "game/audio/VibrationManager.h"
#include "game/data/CharacterConfigSO.h"

bool ScreenInGame::IsHit(const MidiController& slot, engine::Node* tfCheck) {
  if (!slot.Hitbox || !tfCheck) return false;
  const engine::Vec3 at = engine::LaidOutPosition(tfCheck);
  return engine::RectangleContainsScreenPoint(*slot.Hitbox, {at.x, at.y}, nullptr);
}

void ScreenInGame::CheckDrag(engine::Node* tfCheck) {
  for (auto& slot : _midiControllerList)
    if (slot) slot->SetHighlight(IsHit(*slot, tfCheck));
}

void ScreenInGame::CheckDrop(engine::Node* tfCheck, SoundUIItem* soundUIItem) {
  Framework::AudioManager::Instance()->PlaySound(ESound::click);
  const CharacterConfigSO* config = nullptr;
  bool looked_up = false;
  for (auto& handle : _midiControllerList) {
    MidiController* slot = handle.get();
    if (!slot) continue;
    slot->SetHighlight(false);
    if (!soundUIItem || !IsHit(*slot, tfCheck) || slot->HasMidi() || slot->_isRelease) continue;
    if (!looked_up) config = Catalogue(), looked_up = true;
    const CharacterSoundData* record = config ? config->GetData(soundUIItem->_index) : nullptr;
    if (!record) continue;
    Framework::VibrationManager::Instance()->Haptic(Framework::VibrationManager::EHapticType::LightImpact);
    slot->AddCharacter(record);
    soundUIItem->SetUsing(true);
    UpdateListCharacter();
  }
}

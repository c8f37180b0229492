// Lookups of the sound catalogue: plain scans, since the list holds tens of records.
#include "game/data/CharacterConfigSO.h"

const CharacterSoundData* CharacterConfigSO::GetData(int index) const {
  for (const auto& record : Characters)
    if (record && record->Index == index) return record.get();
  return nullptr;
}

std::vector<const CharacterSoundData*> CharacterConfigSO::GetAllDataTheme(ThemeEnum theme) const {
  std::vector<const CharacterSoundData*> out;
  for (const auto& record : Characters)
    if (record && record->Theme == theme) out.push_back(record.get());
  return out;
}

std::vector<const CharacterSoundData*> CharacterConfigSO::GetAllDataTheme1() const {
  return GetAllDataTheme(ThemeEnum::Theme1);
}

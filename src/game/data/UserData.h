// The holder of the user record: loads, creates and saves it under "UserData" and offers the small
// operations the game uses; every change is saved at once.
#pragma once

#include <optional>

#include "game/data/GameData.h"
#include "game/data/UserSaveData.h"

class UserData : public GameData {
  MIXSTAGE_COMPONENT(UserData, "UserData")
 public:
  void Fields(engine::FieldVisitor& visitor) override;

  // The live record (the palette reads and extends its unlock lists); made and saved if missing.
  UserSaveData* GetUserSaveData() { return &Record(); }
  // Replaces the live record without saving; nothing leaves none.
  void SetUserSaveData(std::optional<UserSaveData> record) { _userSaveData = std::move(record); }

  // Stores the record under "UserData".
  void SaveData() override;
  // The record becomes the one stored under "UserData", or none when nothing is stored.
  void LoadData() override;
  // A new record: music, sound and vibration on, no ads flag off, stamped now, no unlocks; saved.
  void NewData() override;

  bool HasNoAd() { return Record().IsNoAd; }
  void SetNoAd(bool IsNoAd);
  bool HasMusic() { return Record().IsMusicOn; }
  void SetMusic(bool isOn);
  bool HasSound() { return Record().IsSoundOn; }
  void SetSound(bool isOn);
  bool HasVibration() { return Record().IsVibrationOn; }
  void SetVibration(bool isOn);
  // Records `index` as unlocked in `theme` (once; the theme's entry is appended when missing), and
  // saves whether or not anything changed.
  void UnlockSoundItem(int index, ThemeEnum theme);

 private:
  // Start-up normally loads or creates the record; a caller that comes first gets a new one.
  UserSaveData& Record();

  std::optional<UserSaveData> _userSaveData;
};

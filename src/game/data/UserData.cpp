// The user record's operations; each change is a whole-record save.
#include "game/data/UserData.h"

#include <algorithm>
#include <stdexcept>

#include "game/data/DataManager.h"
#include "game/data/SaveSystemHooks.h"

namespace {

// The record as a reflected field, so state dumps show it and designer data may set it.
class UserRecordField final : public engine::JsonField {
 public:
  // Keeps a reference to the holder's optional, so the field must not outlive the holder; Fields
  // builds it on the stack for one visit.
  explicit UserRecordField(std::optional<UserSaveData>& record) : record_(record) {}
  engine::Json Get() const override { return record_ ? WriteRecord(*record_) : engine::Json(nullptr); }
  // Null drops the record. Anything else is read into a default record first, so missing members
  // take defaults rather than live values, and a failed read throws with the live record
  // untouched.
  void Set(const engine::Json& value) override {
    if (value.is_null()) return record_.reset();
    UserSaveData read;
    std::string error;
    if (!ReadRecord(value, read, error)) throw std::invalid_argument(error);
    record_ = std::move(read);
  }

 private:
  std::optional<UserSaveData>& record_;
};

}  // namespace

void UserData::Fields(engine::FieldVisitor& visitor) {
  UserRecordField record(_userSaveData);
  visitor.VisitJson("_userSaveData", record);
}

UserSaveData& UserData::Record() {
  // NewData fills the optional before returning, which makes the dereference below valid.
  if (!_userSaveData) NewData();
  return *_userSaveData;
}

void UserData::SaveData() {
  // Without a live record nothing is written, so this never creates one.
  if (_userSaveData) DataManager::Instance()->SaveData(GetName(), *_userSaveData);
}

void UserData::LoadData() { _userSaveData = DataManager::Instance()->LoadData<UserSaveData>(GetName()); }

void UserData::NewData() {
  UserSaveData record;
  record.IsNoAd = false;
  // Taken from the engine's hooks rather than the system clock directly, so a run with a fixed
  // clock stamps the same moment each time.
  record.StartTime = SaveSystemHooks::Of(engine()).Now();
  record.StartTimeString = GeneralDateTimeText(*record.StartTime);
  record.IsVibrationOn = true;
  record.IsMusicOn = true;
  record.IsSoundOn = true;
  record.UnlockedThumbSoundList.clear();
  // Must come before SaveData, which does nothing while the optional is empty.
  _userSaveData = std::move(record);
  SaveData();
}

void UserData::SetNoAd(bool IsNoAd) {
  Record().IsNoAd = IsNoAd;
  SaveData();
}

void UserData::SetMusic(bool isOn) {
  Record().IsMusicOn = isOn;
  SaveData();
}

void UserData::SetSound(bool isOn) {
  Record().IsSoundOn = isOn;
  SaveData();
}

void UserData::SetVibration(bool isOn) {
  Record().IsVibrationOn = isOn;
  SaveData();
}

void UserData::UnlockSoundItem(int index, ThemeEnum theme) {
  // A reference into the live record, so the edits below are what SaveData stores.
  std::vector<UnlockedThumbSound>& list = Record().UnlockedThumbSoundList;
  auto entry =
      std::find_if(list.begin(), list.end(), [theme](const UnlockedThumbSound& e) { return e.Theme == theme; });
  if (entry == list.end()) {
    list.push_back(UnlockedThumbSound{theme, {}});
    // push_back may reallocate the list and invalidate the iterator, so it is taken again from the
    // new end.
    entry = list.end() - 1;
  }
  std::vector<int32_t>& sounds = entry->UnlockedSound;
  if (std::find(sounds.begin(), sounds.end(), index) == sounds.end()) sounds.push_back(index);
  SaveData();
}

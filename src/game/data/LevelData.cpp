// The level record's operations.
#include "game/data/LevelData.h"

#include <stdexcept>

#include "game/data/DataManager.h"

namespace {

// The record as a reflected field, for state dumps and designer data.
class LevelRecordField final : public engine::JsonField {
 public:
  // Holds a reference, not a copy, so Set changes the holder's own record and the field must not
  // outlive it.
  explicit LevelRecordField(std::optional<LevelSaveData>& record) : record_(record) {}
  engine::Json Get() const override { return record_ ? WriteRecord(*record_) : engine::Json(nullptr); }
  void Set(const engine::Json& value) override {
    if (value.is_null()) return record_.reset();
    // Reading starts from a default record, so members missing in the JSON become 0 instead of
    // keeping their live values, and a failed read throws before the live record is touched.
    LevelSaveData read;
    std::string error;
    if (!ReadRecord(value, read, error)) throw std::invalid_argument(error);
    record_ = read;
  }

 private:
  std::optional<LevelSaveData>& record_;
};

}  // namespace

void LevelData::Fields(engine::FieldVisitor& visitor) {
  LevelRecordField record(_levelSave);
  visitor.VisitJson("_levelSave", record);
}

LevelSaveData& LevelData::Record() {
  if (!_levelSave) NewData();
  return *_levelSave;
}

void LevelData::SaveData() {
  if (_levelSave) DataManager::Instance()->SaveData(GetName(), *_levelSave);
}

// Nothing stored, or nothing readable, clears the record in memory; the next Record() call then
// creates and saves a new one.
void LevelData::LoadData() { _levelSave = DataManager::Instance()->LoadData<LevelSaveData>(GetName()); }

void LevelData::NewData() {
  _levelSave = LevelSaveData(1, 0);
  SaveData();
}

void LevelData::PassLevel() {
  LevelSaveData& record = Record();
  // From a new record (current 1, highest 0) this gives highest 1, current 2; with current 2 and
  // highest 5, highest stays 5.
  if (record.highestLevel < record.currentLevel) record.highestLevel = record.currentLevel;
  ++record.currentLevel;
  SaveData();
}

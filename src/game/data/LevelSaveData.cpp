// JSON form of the level record.
#include "game/data/LevelSaveData.h"

RecordJson WriteRecord(const LevelSaveData& record) {
  RecordJson json = RecordJson::object();
  json["currentLevel"] = record.currentLevel;
  json["highestLevel"] = record.highestLevel;
  return json;
}

bool ReadRecord(const RecordJson& json, LevelSaveData& out, std::string& error) {
  if (!ExpectObject(json, "the level record", error)) return false;
  // Works on a copy so that a bad second member cannot leave the caller with a half-updated
  // record; the copy also carries the caller's values for members the JSON lacks.
  LevelSaveData read = out;
  if (!ReadMember(json, "currentLevel", read.currentLevel, error)) return false;
  if (!ReadMember(json, "highestLevel", read.highestLevel, error)) return false;
  out = read;
  return true;
}

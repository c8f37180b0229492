// What every fuzz target checks once a stored value decoded to JSON: each record type either rejects
// it with a reason, or reads it, and then writes it back and reads it again to the same record.
#pragma once

#include <cstdlib>
#include <string>

#include "game/data/LevelSaveData.h"
#include "game/data/SaveForms.h"
#include "game/data/UserSaveData.h"

namespace fuzz {

// Stops the run with a crash report, so libFuzzer keeps the input.
[[noreturn]] inline void Fail() { std::abort(); }

template <class T>
void CheckRoundTrip(const RecordJson& json) {
  std::string error;
  std::optional<T> record = RecordFromJson<T>(json, error);
  if (!record) {
    if (error.empty()) Fail();  // a rejection always says why
    return;
  }
  // The writer's output goes back through the preference form and must read to the same record.
  std::string text = CompactJson(WriteRecord(*record));
  std::optional<RecordJson> again = FromPreferenceForm(ToPreferenceForm(text), error);
  if (!again) Fail();
  std::optional<T> reread = RecordFromJson<T>(*again, error);
  if (!reread || !(*reread == *record)) Fail();
}

inline void CheckRecords(const RecordJson& json) {
  CheckRoundTrip<UserSaveData>(json);
  CheckRoundTrip<LevelSaveData>(json);
}

}  // namespace fuzz

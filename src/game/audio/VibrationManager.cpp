// The vibration switch in either store, and the pulse through the device's vibrator.
#include "game/audio/VibrationManager.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "game/data/DataManager.h"
#include "game/data/UserData.h"

namespace Framework {
namespace {

constexpr int kPulseMilliseconds = 100;
constexpr int kDefaultAmplitude = -1;

UserData* User() {
  UserData* user = DataManager::Instance()->GetData<UserData>();
  if (!user) engine::Log::Warning("VibrationManager: no UserData record holder; vibration counts as on");
  return user;
}

}  // namespace

bool VibrationManager::IsVibrationOn() {
  // Only exactly 1 counts as on: an absent key reads as the default 1, while a stored 0 or 2 is
  // off.
  if (IsPreferencesSave) return engine().prefs().GetInt(SaveKey(), 1) == 1;
  UserData* user = User();
  // The null test comes first, so a missing record means on and is never dereferenced.
  return !user || user->HasVibration();
}

void VibrationManager::SetIsVibrationOn(bool on) {
  // Only the chosen store is written, so changing IsPreferencesSave later does not carry the
  // switch over to the other one.
  if (IsPreferencesSave) {
    engine().prefs().SetInt(SaveKey(), on ? 1 : 0);
    return;
  }
  if (UserData* user = User()) user->SetVibration(on);
}

void VibrationManager::Haptic(EHapticType type) {
  if (!IsVibrationOn()) return;
  engine().device().Vibrate(kPulseMilliseconds, kDefaultAmplitude);
}

}  // namespace Framework

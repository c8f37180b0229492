// Haptic feedback on stage actions and the vibration switch, kept in the user record or, when the
// designer asks for it, in the preference store. Frame-loop thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "framework/MonoSingleton.h"

namespace Framework {

class VibrationManager : public MonoSingleton<VibrationManager> {
  MIXSTAGE_COMPONENT(VibrationManager, "Framework.VibrationManager")
 public:
  // The feel asked for; every type gives the same pulse.
  enum class EHapticType : int32_t {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    RigidImpact = 7,
    SoftImpact = 8,
    None = 9
  };

  // Designer-set: keep the switch in the preference store under SaveKey() instead of the user record.
  bool IsPreferencesSave = false;

  // The designer field IsPreferencesSave.
  void Fields(engine::FieldVisitor& visitor) override { visitor.Field("IsPreferencesSave", IsPreferencesSave); }

  // The preference key of the switch.
  std::string_view SaveKey() const { return "VibrationManager"; }

  // The switch: the preference integer (on while absent) equals 1, or the user record's flag.
  bool IsVibrationOn();
  // Stores 1 or 0 under SaveKey() (not flushed to disk here), or sets and saves the user record's flag.
  void SetIsVibrationOn(bool on);

  // One 100 ms pulse at the device's default strength while the switch is on; nothing otherwise.
  void Haptic(EHapticType type);
};

}  // namespace Framework

// Haptics: one 100 ms pulse at default strength through the device's vibrator while the switch is on,
// with the switch in the user record or in the preference store.
#include "AudioSettingsFixture.h"

namespace audio_testing {
namespace {

using EHapticType = Framework::VibrationManager::EHapticType;

// The pulses the device has been asked for, as (milliseconds, amplitude).
std::vector<std::pair<int, int>> Pulses(engine::Engine& engine) {
  std::vector<std::pair<int, int>> out;
  for (const auto& p : engine.device().pulses()) out.emplace_back(p.milliseconds, p.amplitude);
  return out;
}

class VibrationTest : public AudioSettingsTest {};

class HapticType : public AudioSettingsTest, public ::testing::WithParamInterface<EHapticType> {};

TEST_P(HapticType, EveryTypeGivesTheSameShortPulseWithANewRecord) {
  vibration->Haptic(GetParam());
  EXPECT_EQ(Pulses(engine), (std::vector<std::pair<int, int>>{{100, -1}}));
}

INSTANTIATE_TEST_SUITE_P(Types, HapticType,
                         ::testing::Values(EHapticType::Selection, EHapticType::LightImpact, EHapticType::HeavyImpact,
                                           EHapticType::None));

TEST_F(VibrationTest, SwitchInTheUserRecordGatesThePulseAndIsSaved) {
  // The settings button flips the switch, then asks for a pulse: off gives none, on gives one.
  vibration->SetIsVibrationOn(false);
  vibration->Haptic(EHapticType::LightImpact);
  EXPECT_TRUE(engine.device().pulses().empty());
  EXPECT_FALSE(vibration->IsVibrationOn());
  EXPECT_FALSE(data->LoadData<UserSaveData>("UserData")->IsVibrationOn) << "saved at once";
  EXPECT_FALSE(engine.prefs().HasKey(vibration->SaveKey()));

  vibration->SetIsVibrationOn(true);
  vibration->Haptic(EHapticType::LightImpact);
  EXPECT_EQ(Pulses(engine), (std::vector<std::pair<int, int>>{{100, -1}}));
}

TEST_F(VibrationTest, PreferenceModeIsOnWithoutAKeyAndIgnoresTheUserRecord) {
  vibration->IsPreferencesSave = true;
  user->SetVibration(false);
  ASSERT_FALSE(engine.prefs().HasKey("VibrationManager"));
  EXPECT_TRUE(vibration->IsVibrationOn());
  vibration->Haptic(EHapticType::LightImpact);
  EXPECT_EQ(engine.device().pulses().size(), 1u);

  vibration->SetIsVibrationOn(false);
  EXPECT_EQ(engine.prefs().GetInt("VibrationManager", -1), 0);
  vibration->Haptic(EHapticType::LightImpact);
  EXPECT_EQ(engine.device().pulses().size(), 1u);
  EXPECT_FALSE(user->HasVibration()) << "the record is not touched";

  // Only exactly 1 counts as on.
  engine.prefs().SetInt("VibrationManager", 2);
  EXPECT_FALSE(vibration->IsVibrationOn());
  vibration->SetIsVibrationOn(true);
  EXPECT_EQ(engine.prefs().GetInt("VibrationManager"), 1);
}

}  // namespace
}  // namespace audio_testing

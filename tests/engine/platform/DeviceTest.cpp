// Device facts: identifier, reachability, orientation and vibrator pulses, with their overrides.
#include "engine/platform/Device.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::Device;
using engine::Orientation;
using engine::Reachability;

// Checks what Device reports by default and how overrides replace it, with a new Device in each
// test or table row. The identifier and reachability come from the machine, so their tests check
// form and stability rather than fixed values. Orientation is derived from the screen size and
// pulses are recorded by the device itself, so those results can be compared exactly.
bool IsLowerHex(const std::string& s) { return s.find_first_not_of("0123456789abcdef") == std::string::npos; }

TEST(DeviceTest, IdentifierComesFromTheMachineUnlessOverridden) {
  Device machine, again;
  // The length needs its own check because IsLowerHex also accepts an empty string.
  EXPECT_EQ(machine.unique_identifier().size(), 32u);
  EXPECT_TRUE(IsLowerHex(machine.unique_identifier())) << machine.unique_identifier();
  EXPECT_EQ(machine.unique_identifier(), again.unique_identifier()) << "the identifier must be stable";

  std::string raw;
  // If the file is missing or empty, raw stays empty and the next check is skipped. A machine id
  // is itself 32 lowercase hex digits, so the shape checks above could not tell it from a derived
  // identifier.
  std::ifstream("/etc/machine-id") >> raw;
  if (!raw.empty()) EXPECT_EQ(machine.unique_identifier().find(raw), std::string::npos) << "the raw id must not leak";

  // An override is returned as given and need not have the 32-digit hex form.
  Device overridden("sim-device-7");
  EXPECT_EQ(overridden.unique_identifier(), "sim-device-7");
  overridden.set_unique_identifier("changed");
  EXPECT_EQ(overridden.unique_identifier(), "changed");
}

TEST(DeviceTest, ReachabilityOverrideWinsAndClears) {
  Device device;
  // Read before any override is set, to compare with the value after clearing.
  Reachability real = device.reachability();
  for (Reachability r : {Reachability::NotReachable, Reachability::ReachableViaCarrierDataNetwork,
                         Reachability::ReachableViaLocalAreaNetwork}) {
    device.set_reachability_override(r);
    EXPECT_EQ(device.reachability(), r);
  }
  // An empty optional removes the override, which is different from setting NotReachable.
  device.set_reachability_override(std::nullopt);
  EXPECT_EQ(device.reachability(), real);
  EXPECT_NE(real, Reachability::ReachableViaCarrierDataNetwork) << "a desktop has no carrier network";
}

TEST(DeviceTest, ReachabilityNames) {
  EXPECT_EQ(engine::ReachabilityName(Reachability::NotReachable), "NotReachable");
  EXPECT_EQ(engine::ReachabilityName(Reachability::ReachableViaCarrierDataNetwork), "ReachableViaCarrierDataNetwork");
  EXPECT_EQ(engine::ReachabilityName(Reachability::ReachableViaLocalAreaNetwork), "ReachableViaLocalAreaNetwork");
}

TEST(DeviceTest, OrientationFollowsTheScreenShapeUnlessOverridden) {
  struct Case {
    int width, height;
    std::optional<Orientation> override_to;
    Orientation expected;
  };
  const Case cases[] = {
      {1080, 1920, std::nullopt, Orientation::Portrait},
      {1920, 1080, std::nullopt, Orientation::Landscape},
      {1000, 1000, std::nullopt, Orientation::Landscape},  // square is not taller than wide
      {1080, 1921, std::nullopt, Orientation::Portrait},
      {1080, 1920, Orientation::Landscape, Orientation::Landscape},
      {1920, 1080, Orientation::Portrait, Orientation::Portrait},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Device device("d");
    device.set_screen_size(c.width, c.height);
    // An empty optional leaves the shape in charge. With an override only the orientation changes:
    // 1920x1080 forced to Portrait still reports a width of 1920 and a height of 1080.
    device.set_orientation_override(c.override_to);
    EXPECT_EQ(device.orientation(), c.expected);
    EXPECT_EQ(device.screen_width(), c.width);
    EXPECT_EQ(device.screen_height(), c.height);
  }
  Device fresh("d");
  EXPECT_EQ(fresh.orientation(), Orientation::Portrait) << "the default screen is the portrait reference size";
}

TEST(DeviceTest, VibrateRecordsPulsesAndRaisesTheEvent) {
  Device device("d");
  std::vector<engine::VibrationPulse> heard;
  // The callback runs during Vibrate, so heard is already filled when it is checked, without
  // stepping an engine.
  device.on_vibrate.Subscribe(this, [&](const engine::VibrationPulse& p) { heard.push_back(p); });
  device.Vibrate(40);
  device.Vibrate(15, 200);
  ASSERT_EQ(device.pulses().size(), 2u);
  EXPECT_EQ(device.pulses()[0].milliseconds, 40);
  // A pulse given no amplitude is recorded with -1, which keeps it apart from an explicit strength
  // such as 200.
  EXPECT_EQ(device.pulses()[0].amplitude, -1);
  EXPECT_EQ(device.pulses()[1].milliseconds, 15);
  EXPECT_EQ(device.pulses()[1].amplitude, 200);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].amplitude, 200);
}

}  // namespace

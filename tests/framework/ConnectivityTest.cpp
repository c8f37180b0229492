// Connectivity and device facts: reachability changes as events, screen shapes, the identifier
// fixed by its first reading, and the Wi-Fi settings request that never leaves a desktop.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SystemActions.h"
#include "engine/platform/TempDir.h"
#include "framework/DeviceInfo.h"
#include "framework/InternetChecker.h"

namespace {

using engine::Reachability;
using Framework::DeviceInfo;
using Framework::InternetChecker;

class ConnectivityTest : public ::testing::Test {
 protected:
  testutil::TempDir data;
  engine::Engine engine{{data.path().string(), "platform-id-1"}};
  engine::Scene* scene = engine.scenes().CreateScene("Home");
};

TEST_F(ConnectivityTest, StatusChangesRaiseOnceEachAndEqualReadingsNothing) {
  engine.device().set_reachability_override(Reachability::ReachableViaLocalAreaNetwork);
  std::vector<bool> raised;
  InternetChecker::OnStatusChanged->Subscribe(this, [&](bool online) { raised.push_back(online); });
  auto* checker = scene->CreateRoot("InternetChecker")->AddComponent<InternetChecker>();
  engine.StepSimFrame();
  EXPECT_EQ(raised, std::vector<bool>{true});  // the first check is on the first frame
  // One reading a second of real time: each flip shows at the next reading, equal readings raise nothing.
  for (Reachability r : {Reachability::ReachableViaCarrierDataNetwork, Reachability::NotReachable,
                         Reachability::NotReachable, Reachability::ReachableViaLocalAreaNetwork}) {
    engine.device().set_reachability_override(r);
    engine.StepSimFrames(60);
  }
  EXPECT_EQ(raised, (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(checker->InternetStatus());
  // A time scale of 0 does not stop the polling.
  engine.time().time_scale = 0;
  engine.device().set_reachability_override(Reachability::NotReachable);
  engine.StepSimFrames(60);
  EXPECT_EQ(raised.back(), false);
}

TEST_F(ConnectivityTest, ScreenShapes) {
  struct Case {
    int width, height;
    bool tall, ipad;
  };
  for (const Case& c : {Case{1080, 2160, true, false}, Case{2160, 1080, true, false}, Case{1080, 1920, false, false},
                        Case{1536, 2048, false, true}, Case{1000, 1000, false, true}, Case{1000, 1775, false, true},
                        Case{1000, 1776, false, false}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    engine.device().set_screen_size(c.width, c.height);
    EXPECT_EQ(DeviceInfo::IsTallPhone(), c.tall);
    EXPECT_EQ(DeviceInfo::IsIpad(), c.ipad);
  }
  EXPECT_TRUE(DeviceInfo::IsAndroid);
  EXPECT_FALSE(DeviceInfo::IsIOS || DeviceInfo::IsWebGL || DeviceInfo::IsDevelopment || DeviceInfo::IsNoTracking);
}

TEST_F(ConnectivityTest, HasInternetIsAnyReachability) {
  for (auto [r, online] :
       {std::pair{Reachability::NotReachable, false}, std::pair{Reachability::ReachableViaCarrierDataNetwork, true},
        std::pair{Reachability::ReachableViaLocalAreaNetwork, true}}) {
    engine.device().set_reachability_override(r);
    EXPECT_EQ(DeviceInfo::HasInternet(), online);
  }
}

TEST_F(ConnectivityTest, TheIdentifierIsFixedByItsFirstReading) {
  int writes = 0;
  engine.prefs().on_write.Subscribe(this, [&](const engine::PrefsWrite&) { ++writes; });
  EXPECT_EQ(DeviceInfo::GetUDID(), "platform-id-1");
  EXPECT_EQ(engine.prefs().GetString("didu"), "platform-id-1");
  EXPECT_EQ(writes, 1);
  // Later readings use the cached value and leave the store alone, even when the platform's changes.
  engine.device().set_unique_identifier("platform-id-2");
  engine.prefs().SetString("didu", "edited");
  writes = 0;
  EXPECT_EQ(DeviceInfo::GetUDID(), "platform-id-1");
  EXPECT_EQ(writes, 0);
  // A new start reads the stored value, not the platform's.
  DeviceInfo::ForgetCachedUDID();
  EXPECT_EQ(DeviceInfo::GetUDID(), "edited");
  engine.prefs().on_write.Unsubscribe(this);
}

TEST_F(ConnectivityTest, LocalAddressesAreDottedIPv4) {
  for (const std::string& address : DeviceInfo::GetLocalIPAddress()) {
    in_addr parsed{};
    EXPECT_EQ(inet_pton(AF_INET, address.c_str(), &parsed), 1) << address;
  }
}

TEST_F(ConnectivityTest, WifiSettingsAreRequestedAndNothingIsLaunched) {
  std::vector<engine::SystemRequest> requests;
  engine::SystemActions::Of(engine).on_request.Subscribe(
      this, [&](const engine::SystemRequest& r) { requests.push_back(r); });
  DeviceInfo::OpenDeviceWifiSetting();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, engine::SystemRequest::Kind::OpenSettings);
  EXPECT_EQ(requests[0].target, "android.settings.WIFI_SETTINGS");
  EXPECT_FALSE(requests[0].launched);
}

}  // namespace

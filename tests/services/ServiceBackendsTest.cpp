// A hub composed with backends of the test's own hands the game those and steps them; nothing of the
// stand-ins runs.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/platform/TempDir.h"
#include "services/ServiceHub.h"
#include "services/StandInServices.h"
#include "services/ads/MediationNetwork.h"
#include "support/FakeServiceBackends.h"
#include "support/ServicesSettingsFile.h"

namespace {

using testing_support::FakeServiceBackends;
using testing_support::Journal;

// Each test starts with recording fakes already handed to the hub but not started. Configure
// writes a valid settings file and has the hub read it, which starts the fakes. What then reaches
// them appears in the journal as one text entry per call, in order, so a test clears it and
// compares the whole list.
class ComposedHubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto fakes = std::make_unique<FakeServiceBackends>(journal);
    // Taken before the move, because afterwards the hub owns the fakes and this pointer only
    // observes them.
    backends = fakes.get();
    hub().UseBackends(std::move(fakes));
  }
  services::ServiceHub& hub() { return services::ServiceHub::Of(engine); }
  void Configure() {
    hub().Configure(testing_support::WriteServicesSettings(dir.path(), testing_support::ValidServicesSettings()));
  }

  Journal journal;  // before the engine: the backends write "~" into it as the engine goes
  // Also outlives the engine, whose data path lies inside it: members are destroyed in reverse
  // order of declaration.
  testutil::TempDir dir;
  engine::Engine engine{{(dir.path() / "data").string(), "test-device"}};
  FakeServiceBackends* backends = nullptr;
};

TEST_F(ComposedHubTest, EveryInterfaceTheGameAsksForIsTheComposedOne) {
  Configure();
  ASSERT_EQ(journal, Journal{"Start valid services.json"});
  EXPECT_EQ(&hub().backends(), backends);
  EXPECT_EQ(&hub().http(), &backends->http());
  // Drops the "Start" entry, so the comparison below holds only the calls made through the
  // interfaces.
  journal.clear();
  hub().mediation().Initialize("key-1");
  hub().mediation().LoadInterstitial("unit-a");
  hub().admanager().Initialize([] {});
  hub().admanager().SetRaiseEventsOnFrameLoop(true);
  hub().remote_config().CheckDependencies([](services::DependencyStatus) {});
  hub().toasts().ShowToast("hello");
  hub().analytics().LogEvent("level_start");
  hub().review().OpenStorePage();
  EXPECT_EQ(journal, (Journal{"mediation.Initialize key-1", "mediation.LoadInterstitial unit-a", "admanager.Initialize",
                              "admanager.FrameLoop on", "remote_config.CheckDependencies", "toasts.ShowToast hello",
                              "analytics.LogEvent level_start", "review.OpenStorePage"}));
  EXPECT_THROW(services::StandInServices::Of(hub()), std::logic_error) << "no stand-in may hide behind the seam";
}

TEST_F(ComposedHubTest, TheHubStepsTheBackendsEveryFrameUntilQuit) {
  engine.StepSimFrames(1);
  EXPECT_TRUE(journal.empty()) << "nothing is stepped before the services are started";
  Configure();
  journal.clear();
  // Two frames must give two pairs, with Pump before Publish in each.
  engine.StepSimFrames(2);
  EXPECT_EQ(journal, (Journal{"Pump", "Publish", "Pump", "Publish"}));
  journal.clear();
  // A full-screen advertisement suspends the game; the services go on.
  engine.app().Suspend(true);
  engine.StepSimFrames(1);
  engine.app().Suspend(false);
  // Called with no frame in between, so "Settle" follows the suspended frame's pair directly.
  hub().SettleNetworks();
  EXPECT_EQ(journal, (Journal{"Pump", "Publish", "Settle"}));
  journal.clear();
  engine.app().NotifyQuit();
  // Quitting and shutting down can both stop the services; the single "Stop" shows that going
  // through both stops them once.
  hub().Shutdown();
  engine.StepSimFrames(1);
  EXPECT_EQ(journal, Journal{"Stop"}) << "stopped once, and never stepped afterwards";
}

TEST_F(ComposedHubTest, BackendsChosenOnceAreKept) {
  // This journal dies before the fixture's engine does, so the late backends must be destroyed
  // inside UseBackends; kept any longer, they would write "~" into a dead object.
  Journal other;
  hub().UseBackends(std::make_unique<FakeServiceBackends>(other));
  EXPECT_EQ(&hub().backends(), backends);
  EXPECT_EQ(other, Journal{"~"}) << "the late backends are dropped unstarted";
  Configure();
  EXPECT_EQ(journal, Journal{"Start valid services.json"});
}

// Without a composition's choice the hub runs this build's own backends: the stand-ins.
TEST(PlatformBackendsTest, AnUncomposedHubRunsTheStandIns) {
  testutil::TempDir dir;
  engine::Engine engine{{(dir.path() / "data").string(), "test-device"}};
  services::ServiceHub& hub = services::ServiceHub::Of(engine);
  services::StandInServices& stand_ins = services::StandInServices::Of(hub);
  EXPECT_FALSE(hub.configured()) << "finding the stand-ins configures nothing";
  // Asking for a service is what configures this hub, as the flag before and after shows. The cast
  // gives both sides the same interface type, so the addresses can be compared.
  EXPECT_EQ(&hub.mediation(), static_cast<services::MediationSdk*>(&stand_ins.simulated_mediation()));
  EXPECT_TRUE(hub.configured());
}

}  // namespace

// The game's review client, in an engine whose hub was composed with backends of the test's own: its
// calls reach those, and their answers reach it.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/platform/TempDir.h"
#include "game/ui/ReviewClient.h"
#include "services/ServiceHub.h"
#include "support/FakeServiceBackends.h"
#include "support/ServicesSettingsFile.h"

namespace {

TEST(ReviewClientComposedTest, ANoConnectionAnswerFromTheComposedStoreOpensItsPage) {
  testing_support::Journal journal;
  testutil::TempDir dir;
  engine::Engine engine{{(dir.path() / "data").string(), "test-device"}};
  services::ServiceHub& hub = services::ServiceHub::Of(engine);
  hub.UseBackends(std::make_unique<testing_support::FakeServiceBackends>(journal));
  hub.Configure(testing_support::WriteServicesSettings(dir.path(), testing_support::ValidServicesSettings()));
  engine::Scene* scene = engine.scenes().CreateScene("Test");
  ReviewClient* client = scene->CreateRoot("Review")->AddComponent<ReviewClient>();
  journal.clear();

  client->StartRequestReview();
  engine.StepSimFrames(3);
  std::erase_if(journal, [](const std::string& line) { return line == "Pump" || line == "Publish"; });
  EXPECT_EQ(journal, (testing_support::Journal{"review.RequestReviewFlow", "review.OpenStorePage"}));
}

}  // namespace

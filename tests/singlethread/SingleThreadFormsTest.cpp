// The single-threaded forms of the engine's and the services' workers, which the browser build uses
// in place of threads (src/**/web/): built here for the desktop so they run with every test run. The
// preference store's own tests run over the inline writer too (this program compiles them again).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/BackgroundJob.h"
#include "services/ads/AdNetworkThread.h"

namespace {

using services::AdNetworkThread;

// One frame of the network as the frame loop drives it: collect at `now`, publish up to `horizon`.
void Frame(AdNetworkThread& network, double now, double horizon) {
  network.Collect(now);
  network.Publish(horizon);
}

TEST(InlineAdNetworkThread, AnEpochRunsTheJobsDueByItsHorizonInDueOrderAndTheCollectTheirHandOvers) {
  AdNetworkThread network;
  std::vector<std::string> ran;
  network.Post(2, [&] { ran.push_back("b at 2"); });
  network.Post(1, [&] { ran.push_back("a at 1"); });
  network.Post(1, [&] { ran.push_back("a2 at 1, posted later"); });
  network.Post(3, [&] { ran.push_back("c at 3"); });
  Frame(network, 0, 0.5);
  EXPECT_TRUE(ran.empty()) << "nothing is due by the first horizon";
  Frame(network, 0.5, 2);
  EXPECT_EQ(ran, (std::vector<std::string>{"a at 1", "a2 at 1, posted later", "b at 2"}));
  ran.clear();
  Frame(network, 2, 1.5);  // a horizon never goes back
  EXPECT_TRUE(ran.empty());
  Frame(network, 2, 3);
  EXPECT_EQ(ran, (std::vector<std::string>{"c at 3"}));
}

TEST(InlineAdNetworkThread, AJobRunsAtItsOwnMomentOnTheNetworksThreadAndHandsOverToTheNextCollect) {
  AdNetworkThread network;
  std::vector<std::string> ran;
  double seen = -1;
  bool inside = false;
  network.Post(1, [&] {
    seen = network.Now();
    inside = network.OnNetworkThread();
    network.Post(0, [&] { ran.push_back("posted by the job, due at once"); });
    network.Post(5, [&] { ran.push_back("later"); });
    network.ToFrame([&] { ran.push_back("hand-over"); });
  });
  Frame(network, 0, 1.5);
  EXPECT_DOUBLE_EQ(seen, 1);
  EXPECT_TRUE(inside) << "what a network raises on its own thread must still go through the hand-over";
  EXPECT_FALSE(network.OnNetworkThread());
  EXPECT_EQ(ran, (std::vector<std::string>{"posted by the job, due at once"}));
  network.Collect(1.5);
  EXPECT_EQ(ran, (std::vector<std::string>{"posted by the job, due at once", "hand-over"}));
}

TEST(InlineAdNetworkThread, AHeldGameKeepsItsEventsAndTheNetworksOwnWorkGoesOn) {
  AdNetworkThread network;
  std::vector<std::string> ran;
  network.Post(0, [&] {
    network.ToFrame([&] { ran.push_back("network"); });
    network.ToFrame([&] { ran.push_back("game"); }, AdNetworkThread::Delivery::Game);
  });
  network.Publish(0);
  network.Collect(0.1, /*hold_game=*/true);
  EXPECT_EQ(ran, (std::vector<std::string>{"network"}));
  network.Collect(0.2);
  EXPECT_EQ(ran, (std::vector<std::string>{"network", "game"}));
}

TEST(InlineAdNetworkThread, StopDropsWhatIsLeftAndLaterWork) {
  AdNetworkThread network;
  int ran = 0;
  network.Post(0, [&] {
    ++ran;
    network.ToFrame([&] { ++ran; });
    network.Stop();  // a network shut down from its own work
  });
  network.Post(0, [&] { ++ran; });
  network.Publish(1);
  network.Post(0, [&] { ++ran; });
  network.ToFrame([&] { ++ran; });
  Frame(network, 1, 2);
  network.Stop();
  EXPECT_EQ(ran, 1);
}

TEST(InlineBackgroundJob, TheWorkIsDoneWhenTheJobIsMade) {
  int steps = 0;
  engine::BackgroundJob job([&](engine::BackgroundJob& self) {
    self.Report(0.5f);
    ++steps;
  });
  EXPECT_EQ(steps, 1);
  EXPECT_TRUE(job.done());
  EXPECT_FLOAT_EQ(job.fraction(), 1.0f);
  job.Wait();
}

TEST(InlineBackgroundJob, AnEscapedErrorIsRaisedByWaitOnce) {
  engine::BackgroundJob job([](engine::BackgroundJob&) { throw std::runtime_error("broken content"); });
  EXPECT_TRUE(job.done());
  EXPECT_THROW(job.Wait(), std::runtime_error);
  EXPECT_NO_THROW(job.Wait());
}

}  // namespace

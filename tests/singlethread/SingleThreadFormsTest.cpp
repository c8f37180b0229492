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

TEST(InlineAdNetworkThread, TickRunsTheJobsDueInDueOrderThenTheHandOvers) {
  AdNetworkThread network;
  std::vector<std::string> ran;
  network.Post(2, [&] { ran.push_back("b at 2"); });
  network.Post(1, [&] { ran.push_back("a at 1"); });
  network.Post(1, [&] { ran.push_back("a2 at 1, posted later"); });
  network.Post(3, [&] { ran.push_back("c at 3"); });
  network.ToFrame([&] { ran.push_back("hand-over"); });
  network.Tick(0.5);
  EXPECT_EQ(ran, (std::vector<std::string>{"hand-over"})) << "nothing is due yet";
  ran.clear();
  network.Tick(2);
  EXPECT_EQ(ran, (std::vector<std::string>{"a at 1", "a2 at 1, posted later", "b at 2"}));
  ran.clear();
  network.Tick(1.5);  // the clock never goes back
  EXPECT_TRUE(ran.empty());
  network.Tick(3);
  EXPECT_EQ(ran, (std::vector<std::string>{"c at 3"}));
}

TEST(InlineAdNetworkThread, WorkAJobPostsForNowRunsInTheSameTickAndItsHandOverAfterIt) {
  AdNetworkThread network;
  std::vector<std::string> ran;
  network.Post(1, [&] {
    ran.push_back("first");
    network.Post(0, [&] { ran.push_back("posted by first"); });
    network.Post(5, [&] { ran.push_back("later"); });
    network.ToFrame([&] { ran.push_back("first's hand-over"); });
  });
  network.Tick(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "posted by first", "first's hand-over"}));
}

TEST(InlineAdNetworkThread, AJobRunsOnTheNetworksThreadAndTheFrameLoopDoesNot) {
  AdNetworkThread network;
  bool inside = false;
  network.Post(0, [&] { inside = network.OnNetworkThread(); });
  EXPECT_FALSE(network.OnNetworkThread());
  network.Tick(0);
  EXPECT_TRUE(inside) << "what a network raises on its own thread must still go through the hand-over";
  EXPECT_FALSE(network.OnNetworkThread());
}

TEST(InlineAdNetworkThread, StopDropsWhatIsLeftAndLaterWork) {
  AdNetworkThread network;
  int ran = 0;
  network.Post(0, [&] {
    ++ran;
    network.Stop();  // a network shut down from its own work
  });
  network.Post(0, [&] { ++ran; });
  network.ToFrame([&] { ++ran; });
  network.Tick(1);
  EXPECT_EQ(ran, 1);
  network.Post(0, [&] { ++ran; });
  network.ToFrame([&] { ++ran; });
  network.Tick(2);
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

// The simulated advertising world in whole-program runs: requests made while an advertisement is up,
// as in the window (the game runs on under it) and as on a device (the advertisement suspends the
// game, which asks for nothing until it is back); the shipped networks repeating a run exactly for
// its seed; and `mixstage ads-report` agreeing with the trace of the run whose analytics it reads.
#include <cmath>
#include <fstream>
#include <map>

#include "ScenarioHarness.h"

namespace {

using scenario::Json;
using scenario::Outcome;
using scenario::ScenarioTest;
using scenario::Where;

class RequestsDuringAnAd : public ScenarioTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RequestsDuringAnAd, KeepEveryPromiseAndOnADeviceWaitForTheGameToBeBack) {
  const bool device = GetParam();
  Outcome r = Sim("ads_requests_during_ads.json", device ? "--set Services.ads.device_pause=true" : "");
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(Where(r, "log", {{"level", "exception"}}).empty());
  std::map<int, std::string> calls;
  std::map<int, int> runs;
  int held = 0;
  for (const Json& c : r.OfType("call")) {
    calls[c["id"].get<int>()] = c["call"];
    held += c.value("held", false);
  }
  for (const Json& d : r.OfType("call_done")) {
    EXPECT_EQ(d["thread"], "main") << d.dump();
    ++runs[d["id"].get<int>()];
  }
  for (auto& [id, call] : calls) {
    if (call == "ShowAdUnit" || call == "ShowAdIfAvailable") EXPECT_EQ(runs[id], 1) << call << " " << id;
    if (call == "ShowRewardVideo") EXPECT_LE(runs[id], 1) << call << " " << id;
  }
  EXPECT_GE(Where(r, "ad", {{"event", "show"}}).size(), 3u) << "advertisements came up";
  if (!device) {
    EXPECT_EQ(held, 0);
    return;
  }
  // The requests made while an advertisement covered the game were held, and the game heard nothing
  // of any (no callback ran) between the pause and the return that ended its suspension.
  EXPECT_GE(held, 3);
  std::vector<std::pair<double, double>> away;
  for (const Json& p : r.OfType("pause")) {
    if (p["paused"] == true) away.push_back({p["rt"].get<double>(), 1e300});
    if (p["paused"] == false && !away.empty()) away.back().second = p["rt"].get<double>();
  }
  ASSERT_FALSE(away.empty());
  for (const Json& d : r.OfType("call_done"))
    for (auto [from, to] : away) EXPECT_FALSE(d["rt"] > from && d["rt"] < to) << "while suspended: " << d.dump();
  for (const Json& c : r.OfType("call_run"))
    for (auto [from, to] : away) EXPECT_FALSE(c["rt"] > from && c["rt"] < to) << "while suspended: " << c.dump();
}

INSTANTIATE_TEST_SUITE_P(Modes, RequestsDuringAnAd, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "OnADevice" : "InAWindow"; });

// The shipped networks draw every fill, time and failure from the run's seed: the same seed writes the
// same trace, another seed another one.
TEST_F(ScenarioTest, AShippedSessionRepeatsExactlyForItsSeed) {
  const Outcome first = SimFromStart("ads_session.json");
  const Outcome again = SimFromStart("ads_session.json");
  const Outcome other = SimFromStart("ads_session.json", "--set Services.ads.seed=12");
  ASSERT_EQ(first.status, 0) << first.errors;
  ASSERT_EQ(other.status, 0) << other.errors;
  EXPECT_EQ(first.trace, again.trace);
  EXPECT_NE(first.trace, other.trace);
}

// The report of a shipped session's analytics tells what the trace shows: every paid impression's
// value, the interstitials, the session's length.
TEST_F(ScenarioTest, TheAdReportOfASessionAgreesWithItsTrace) {
  const Outcome r = SimFromStart("ads_session.json");
  ASSERT_EQ(r.status, 0) << r.errors;
  const scenario::fs::path figures = work_ / "report.json", page = work_ / "report.html";
  const std::string command = std::string("'") + MIXSTAGE_BIN + "' ads-report --data-dir " +
                              scenario::Quote(work_ / "data") + " --json " + scenario::Quote(figures) + " --html " +
                              scenario::Quote(page) + " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(figures);
  const Json report = Json::parse(in);
  int64_t micros = 0;
  int interstitials = 0;
  for (const Json& paid : Where(r, "ad", {{"event", "paid"}})) micros += paid["value_micros"].get<int64_t>();
  for (const Json& i : Where(r, "ad", {{"event", "impression"}, {"format", "interstitial"}}))
    interstitials += i.is_object();
  EXPECT_GT(micros, 0);
  EXPECT_NEAR(report["revenue_usd"].get<double>(), double(micros) / 1e6, 1e-9);
  EXPECT_EQ(report["interstitials"], interstitials);
  EXPECT_EQ(report["sessions"], 1);
  EXPECT_NEAR(report["play_seconds"].get<double>(), r.lines.back()["rt"].get<double>(), 1.0);
  EXPECT_EQ(report["damaged_lines"], 0);
  EXPECT_NE(scenario::ReadFile(page).find("<svg"), std::string::npos);
}

}  // namespace

// The controllers' interval gates: each opens its remote number of real seconds after a close, while
// game time stands still, and a gate closed twice opens when the first close's wait ends.
#include <gtest/gtest.h>

#include "AdsFixture.h"

namespace ads_testing {
namespace {

struct GateCase {
  const char* name;
  // Closes the gate; its flag; the remote value it waits for, in seconds.
  void (*close)(AdsTest&);
  bool (*open)(AdsTest&);
  int RemoteConfigControl::*seconds;
};

class IntervalGate : public AdsTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(IntervalGate, OpensItsRealSecondsAfterTheFirstClose) {
  const GateCase& c = GetParam();
  Build(true);
  remote->*c.seconds = 3;
  engine.time().time_scale = 0;  // a popup freezes game time, not the interval
  c.close(*this);
  EXPECT_FALSE(c.open(*this));
  Seconds(1);
  c.close(*this);  // again: its own wait would end a second later
  Seconds(1.9);
  EXPECT_FALSE(c.open(*this)) << "2.9 s after the first close";
  Seconds(0.2);
  EXPECT_TRUE(c.open(*this)) << "3.1 s after the first close";
}

INSTANTIATE_TEST_SUITE_P(
    Gates, IntervalGate,
    ::testing::Values(
        GateCase{"FacadeInterstitials", [](AdsTest& t) { t.facade->SetAdsInterval(); },
                 [](AdsTest& t) { return t.facade->doneAdsInterval; }, &RemoteConfigControl::ads_interval_android},
        GateCase{"AdManagerInterstitials", [](AdsTest& t) { t.secondary->SetAdsInterval(); },
                 [](AdsTest& t) { return t.secondary->doneAdsInterval; }, &RemoteConfigControl::ads_interval_android},
        GateCase{"CollapsibleBannerReload", [](AdsTest& t) { t.secondary->SetCollapInterval(); },
                 [](AdsTest& t) { return t.secondary->doneCollapInterval; }, &RemoteConfigControl::collap_capping}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ads_testing

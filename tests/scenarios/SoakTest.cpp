// The soak: a long played session through the simulator (seven performers, mutes, removals, pauses
// every simulated minute; both ad controllers in test mode, so the overlay and the collapsible banner
// leave the palette free) peaks at the
// same memory as a short one. `make test` plays a few minutes;
// `make soak` plays two hours (MIXSTAGE_SOAK_MINUTES).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "ScenarioHarness.h"

namespace scenario {
namespace {

constexpr const char* kStage = "Canvas/Screen/ScreenInGame";
// Between the peaks of a short and a long session: start-up's own spread is a few megabytes; an
// audio buffer kept for the session alone would add 23 MB a simulated minute.
constexpr long kFlatMarginKb = 24 * 1024;

std::string Slot(int i) {
  return std::string(kStage) + "/_midiPositions/" + std::to_string(i) + "/" + std::to_string(i);
}

Json Drag(int cell, int slot) {
  return {{"drag",
           {{"from", std::string(kStage) + "/_soundUIItemList/" + std::to_string(cell) + "/Drag"},
            {"to", Slot(slot) + "/FingerDrop"},
            {"seconds", 0.2}}}};
}

// Fills the stage, then plays `minutes` simulated minutes with something happening every minute.
Json Session(double minutes) {
  Json steps = Json::array({{{"wait", 0.5}}});
  for (int i = 0; i < 7; ++i) steps.push_back(Drag(i, i));
  const std::string mute = Slot(2) + "/_rtAnimation/_goButtons/_btnMute";
  for (int m = 0; m < int(minutes); ++m)
    for (Json step : {Json{{"wait", 50}}, Json{{"tap", mute}}, Json{{"wait", 2}}, Json{{"tap", mute}},
                      Json{{"tap", Slot(0) + "/_rtAnimation/_goButtons/_btnRemove"}}, Json{{"wait", 1}}, Drag(0, 0),
                      Json{{"pause", true}}, Json{{"pause", false}}, Json{{"wait", 6}}})
      steps.push_back(step);
  if (minutes < 1) steps.push_back({{"wait", minutes * 60}});
  steps.push_back({{"quit", true}});
  return steps;
}

class SoakTest : public ScenarioTest {
 protected:
  // Runs the session in its own process; the peak resident size of that process in kB, -1 on failure.
  long PeakKb(double minutes) {
    const fs::path script = work_ / "soak.json", trace = work_ / "soak.jsonl", data = work_ / "soak-data";
    std::ofstream(script) << Session(minutes).dump();
    fs::remove_all(data);
    const pid_t child = fork();
    if (child == 0) {
      freopen("/dev/null", "w", stdout);
      execl(MIXSTAGE_BIN, MIXSTAGE_BIN, "sim", "--script", script.c_str(), "--trace", trace.c_str(), "--data-dir",
            data.c_str(), "--set", "AdsManager.isDebug=true", "--set", "SecondaryAdsManager.isDebug=true", "--set",
            "Stage.Theme=Theme1", static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return -1;
    return usage.ru_maxrss;
  }
};

TEST_F(SoakTest, APlayedSessionPeaksAtTheMemoryOfAShortOne) {
#ifdef MIXSTAGE_SANITIZED
  GTEST_SKIP() << "a sanitizer's bookkeeping grows with the run; the soak measures the plain build";
#endif
  const char* configured = std::getenv("MIXSTAGE_SOAK_MINUTES");
  const double minutes = configured ? std::atof(configured) : 3;
  ASSERT_GT(minutes, 0.5);
  const long short_peak = PeakKb(0.5);
  const long long_peak = PeakKb(minutes);
  ASSERT_GT(short_peak, 0) << "the short session failed";
  ASSERT_GT(long_peak, 0) << "the long session failed";
  RecordProperty("short_peak_kb", std::to_string(short_peak));
  RecordProperty("long_peak_kb", std::to_string(long_peak));
  EXPECT_LT(long_peak - short_peak, kFlatMarginKb)
      << "peak " << long_peak / 1024 << " MB after " << minutes << " simulated minutes, " << short_peak / 1024
      << " MB after half a minute";
}

}  // namespace
}  // namespace scenario

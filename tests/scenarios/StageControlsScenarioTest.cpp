// Whole-program runs of the stage's buttons and the play loop's interruptions: home and reset behind
// their interstitial opportunities, the rating prompts of the "Rating" and "count_rate" counters, the
// ad break after a full cycle, and the native-ad area around the settings and tutorial popups.
#include <algorithm>
#include <string>
#include <vector>

#include "ScenarioHarness.h"

namespace {

using scenario::ChildAt;
using scenario::ComponentField;
using scenario::DumpLabelled;
using scenario::Json;
using scenario::Outcome;
using scenario::ScenarioTest;
using scenario::Where;

constexpr int kSlots = 7;
constexpr int kCycleFrames = 288;  // 4.8 s

void ExpectNoErrors(const Outcome& r) {
  ASSERT_EQ(r.status, 0) << r.errors;
  for (const Json& log : r.OfType("log")) EXPECT_NE(log["level"], "error") << log["text"];
}

std::vector<int64_t> Frames(const std::vector<Json>& lines) {
  std::vector<int64_t> out;
  for (const Json& l : lines) out.push_back(l["frame"]);
  return out;
}

// Frames on which a view started (or stopped) showing.
std::vector<int64_t> ViewFrames(const Outcome& r, const std::string& view, bool showing) {
  return Frames(Where(r, "view", {{"name", view}, {"showing", showing}}));
}

// A field of the stage's own component in a dump of the stage subtree.
Json StageField(const Outcome& r, const std::string& label, const std::string& field) {
  return ComponentField(&DumpLabelled(r, label).at("node"), "ScreenInGame", field);
}

// What slot i shows in a dump of the stage subtree: "empty", "live", or "leaving" while its release runs.
std::string SlotState(const Json& stage, int i) {
  const std::string slot = "_midiPositions/" + std::to_string(i) + "/" + std::to_string(i);
  const Json* performer = ChildAt(stage, slot + "/_rtAnimation/_characterController");
  const Json releasing = ComponentField(ChildAt(stage, slot), "MidiController", "_isRelease");
  if (!performer || !releasing.is_boolean()) return "?";
  if (releasing.get<bool>()) return "leaving";
  return (*performer)["active"] == true ? "live" : "empty";
}

std::vector<std::string> SlotStates(const Outcome& r, const std::string& label) {
  const Json& stage = DumpLabelled(r, label).at("node");
  std::vector<std::string> out;
  for (int i = 0; i < kSlots; ++i) out.push_back(SlotState(stage, i));
  return out;
}

// Whether palette cell i shows its sound as taken.
bool CellTaken(const Outcome& r, const std::string& label, int i) {
  const Json* disabled = ChildAt(DumpLabelled(r, label).at("node"),
                                 "_soundUIItemList/" + std::to_string(i) + "/Drag/_goContent/_imgDisabled");
  return disabled && (*disabled)["active"] == true;
}

TEST_F(ScenarioTest, HomeWaitsForItsAdvertisementThenHidesTheStageWhoseSlotsLeaveOutOfSight) {
  Outcome r = Sim("stage_home.json");
  ExpectNoErrors(r);
  EXPECT_GE(StageField(r, "soloed", "SoloIndex").get<int>(), 0);

  // The opportunity shows an interstitial; the stage stays as it was underneath until it closes.
  const std::vector<Json> shown = Where(r, "ad", {{"format", "interstitial"}, {"event", "show"}});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["placement"], "click_back_home");
  EXPECT_EQ(StageField(r, "under the advertisement", "_isShowing"), true);
  EXPECT_EQ(SlotStates(r, "under the advertisement"),
            (std::vector<std::string>{"empty", "empty", "empty", "live", "empty", "live", "empty"}));

  // On the close, in one frame: the loop stops, the stage hides, the theme selection shows.
  const std::vector<Json> closed = Where(r, "ad", {{"format", "interstitial"}, {"event", "close"}});
  ASSERT_EQ(closed.size(), 1u);
  const int64_t close = closed[0]["frame"];
  EXPECT_EQ(Frames(Where(r, "loop", {{"kind", "stop"}})), std::vector<int64_t>{close});
  ASSERT_FALSE(ViewFrames(r, "ScreenInGame", false).empty());
  EXPECT_EQ(ViewFrames(r, "ScreenInGame", false)[0], close);
  EXPECT_EQ(ViewFrames(r, "ThumbSelectScreen", true)[0], close);
  EXPECT_EQ(StageField(r, "home", "SoloIndex"), -1);
  const Json* native = ChildAt(DumpLabelled(r, "home").at("node"), "_goNative");
  ASSERT_NE(native, nullptr);
  EXPECT_EQ((*native)["active"], false);
  EXPECT_EQ(SlotStates(r, "home"),
            (std::vector<std::string>{"leaving", "leaving", "leaving", "leaving", "leaving", "leaving", "leaving"}));

  // The wave ends out of sight: every slot empty again and both sounds free in the palette.
  EXPECT_EQ(SlotStates(r, "released"), std::vector<std::string>(kSlots, "empty"));
  EXPECT_FALSE(CellTaken(r, "released", 0));
  EXPECT_FALSE(CellTaken(r, "released", 2));

  // Another theme opens on the emptied stage; home from an empty stage (the interval gate now shut,
  // so no advertisement) only swaps the screens.
  EXPECT_EQ(StageField(r, "second theme", "_currentTheme"), 2);
  EXPECT_EQ(StageField(r, "second theme", "_isShowing"), true);
  const int64_t second_home = DumpLabelled(r, "empty home").value("frame", int64_t(-1));
  EXPECT_EQ(Frames(Where(r, "log", {{"text", "miss time"}})), std::vector<int64_t>{second_home});
  EXPECT_EQ(ViewFrames(r, "ScreenInGame", false).back(), second_home);
  EXPECT_EQ(ViewFrames(r, "ThumbSelectScreen", true).back(), second_home);
  EXPECT_EQ(Where(r, "loop", {{"kind", "stop"}}).size(), 1u) << "nothing to clear the second time";
  EXPECT_EQ(StageField(r, "empty home", "_isShowing"), false);
}

// An empty reset first, then five resets that each clear one performer: "Rating" counts only the
// clearing ones, and the rating popup comes with the one that read 3.
TEST_F(ScenarioTest, ResetsThatClearPerformersCountOnRatingAndTheFourthBringsTheRatingPopup) {
  Outcome r = Sim("stage_reset.json", "--set AdsManager.isDebug=true --set SecondaryAdsManager.isDebug=true");
  ExpectNoErrors(r);
  const std::vector<Json> ratings = Where(r, "pref", {{"key", "Rating"}});
  std::vector<int> values;
  for (const Json& p : ratings) values.push_back(p["value"]);
  EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4, 5}));

  // Each clearing reset stops the loop on the frame "Rating" is written; the empty one stops nothing.
  const std::vector<int64_t> stops = Frames(Where(r, "loop", {{"kind", "stop"}}));
  EXPECT_EQ(stops, Frames(ratings));
  for (const Json& l : Where(r, "loop", {{"kind", "stop"}})) EXPECT_EQ(l["why"], "reset");
  EXPECT_EQ(ViewFrames(r, "RateUsPopup", true), std::vector<int64_t>{ratings.at(3)["frame"].get<int64_t>()});

  // Every reset freed the palette: each new drag from the first cell was placed.
  EXPECT_EQ(Where(r, "drag", {{"kind", "end"}, {"placed", true}}).size(), 5u);
  EXPECT_EQ(SlotStates(r, "after the resets"), std::vector<std::string>(kSlots, "empty"));
  EXPECT_FALSE(CellTaken(r, "after the resets", 0));
}

// From a fresh count: the rating popup when the fifth pass starts, the interstitial gate opened when the
// sixth starts, and at the end of that verse-2 pass the ad break: the loop pauses under its popup
// (speakers still playing), and verse 1 follows on the frame after the popup hides. The next full
// cycle finds the interval gate shut and plays on.
TEST_F(ScenarioTest, TheFifthPassAsksForARatingTheSixthOpensTheGateAndTheCycleEndsInAnAdBreak) {
  Outcome r = Sim("stage_break.json");
  ExpectNoErrors(r);
  const std::vector<Json> passes = r.OfType("pass");
  ASSERT_EQ(passes.size(), 9u);
  for (size_t i = 0; i < passes.size(); ++i) {
    EXPECT_EQ(passes[i]["count_rate"], int(i) + 1);
    EXPECT_EQ(passes[i]["verse"], i % 2 == 0 ? 1 : 2) << "pass " << i + 1;
  }
  EXPECT_EQ(ViewFrames(r, "RateUsPopup", true), std::vector<int64_t>{passes[4]["frame"].get<int64_t>()});
  EXPECT_EQ(Frames(Where(r, "pref", {{"key", "done_ads"}})), std::vector<int64_t>{passes[5]["frame"].get<int64_t>()});

  // The break: the sixth pass's full length after its start, instead of the seventh pass.
  const std::vector<Json> pause = Where(r, "loop", {{"kind", "pause"}});
  ASSERT_EQ(pause.size(), 1u);
  EXPECT_EQ(pause[0]["frame"].get<int64_t>() - passes[5]["frame"].get<int64_t>(), kCycleFrames);
  EXPECT_EQ(ViewFrames(r, "BreakAdsPopup", true), Frames(pause));
  const std::vector<Json> shown = Where(r, "ad", {{"format", "interstitial"}, {"event", "show"}});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["placement"], "break_ads");
  for (const Json& c : DumpLabelled(r, "countdown").at("node").value("components", Json::array()))
    if (c["type"] == "SkeletonAnimation") EXPECT_EQ(c["animation"]["name"], "Play");

  const std::vector<int64_t> hidden = ViewFrames(r, "BreakAdsPopup", false);
  ASSERT_EQ(hidden.size(), 1u);
  EXPECT_EQ(Frames(Where(r, "loop", {{"kind", "start"}, {"why", "back from the ad break"}})), hidden);
  EXPECT_EQ(passes[6]["frame"].get<int64_t>(), hidden[0] + 1);
  EXPECT_EQ(passes[8]["frame"].get<int64_t>() - passes[7]["frame"].get<int64_t>(), kCycleFrames + 1);
}

// The last performer left during the cycle's final second: the break still comes at the cycle's end,
// and afterwards nothing starts until a new performer arrives.
TEST_F(ScenarioTest, AfterABreakOnAnEmptiedStageNothingPlaysUntilTheNextDrop) {
  Outcome r = Sim("stage_break_empty.json");
  ExpectNoErrors(r);
  const std::vector<int64_t> hidden = ViewFrames(r, "BreakAdsPopup", false);
  ASSERT_EQ(hidden.size(), 1u);
  const std::vector<Json> starts = Where(r, "loop", {{"kind", "start"}});
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[1]["why"], "first performer");
  EXPECT_GT(starts[1]["frame"].get<int64_t>(), hidden[0] + 30);
  for (const Json& p : r.OfType("pass"))
    EXPECT_TRUE(p["frame"].get<int64_t>() < hidden[0] ||
                p["frame"].get<int64_t>() == starts[1]["frame"].get<int64_t>() + 60)
        << "no pass between the break and the new performer's first verse: " << p.dump();
}

// The stage's settings and tutorial buttons switch the native area off at the tap, the popups' closing
// brings it back; the tutorial button also takes the banner away at once.
TEST_F(ScenarioTest, SettingsAndTutorialHideTheNativeAreaWhileTheyAreOpen) {
  Outcome r = Sim("stage_native.json");
  ExpectNoErrors(r);
  const std::pair<const char*, bool> expected[] = {
      {"stage", true}, {"tutorial", false}, {"tutorial closed", true}, {"settings", false}, {"settings closed", true}};
  for (auto& [label, active] : expected)
    EXPECT_EQ(DumpLabelled(r, label).at("node").value("active", Json()), active) << label;
  const std::vector<int64_t> banner_hides = Frames(Where(r, "ad", {{"format", "banner"}, {"event", "hide"}}));
  const int64_t tutorial = DumpLabelled(r, "tutorial").value("frame", int64_t(-1));
  EXPECT_NE(std::find(banner_hides.begin(), banner_hides.end(), tutorial), banner_hides.end());
}

}  // namespace

// Keyboard play through the whole program: each key does what the touch it stands for does. Every
// keyboard script has a touch twin making the same moves with the pointer; the two runs must give
// the same drags, clicks, haptics, play-loop changes and view changes, and end in the same state.
// Keys with nothing to act on leave no trace.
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

// What the player's moves did, in order, without when: drags with how they ended, button clicks,
// haptic pulses, the play loop's starts and stops, views shown and hidden.
std::vector<std::string> Effects(const Outcome& r) {
  std::vector<std::string> out;
  for (const Json& l : r.lines) {
    const std::string type = l["type"];
    if (type == "drag")
      out.push_back("drag " + l["kind"].get<std::string>() + " sound " + l["sound"].dump() + " held " +
                    l["held"].dump() +
                    (l.contains("placed") ? " placed " + l["placed"].dump() + " cut " + l["cut"].dump() : ""));
    else if (type == "sound" && l["key"] == "click" && l["kind"] == "play") out.push_back("click");
    else if (type == "haptic") out.push_back("haptic " + l["milliseconds"].dump());
    else if (type == "loop") out.push_back("loop " + l["kind"].get<std::string>() + " " + l["why"].get<std::string>());
    else if (type == "view") out.push_back("view " + l["name"].get<std::string>() + " " + l["showing"].dump());
  }
  return out;
}

// Slot i in a dump of the stage: its performer, mute and solo markers, and whether it is releasing.
std::string Slot(const Json& stage, int i) {
  const std::string slot = "_midiPositions/" + std::to_string(i) + "/" + std::to_string(i);
  auto on = [&](const std::string& path) {
    const Json* n = ChildAt(stage, slot + "/" + path);
    return n && (*n)["active"] == true;
  };
  return std::string(on("_rtAnimation/_characterController") ? "performer" : "empty") +
         (on("_rtAnimation/_goButtons/_goMuteActive") ? " muted" : "") +
         (on("_rtAnimation/_goButtons/_goSoloActive") ? " solo" : "") +
         (ComponentField(ChildAt(stage, slot), "MidiController", "_isRelease") == true ? " leaving" : "");
}

// What a dump of the stage shows of slots 3 and 5, the first two palette cells and the solo.
std::vector<std::string> StageState(const Outcome& r, const std::string& label) {
  const Json& stage = DumpLabelled(r, label).at("node");
  std::vector<std::string> out = {Slot(stage, 3), Slot(stage, 5)};
  for (int cell : {0, 1}) {
    const Json* used = ChildAt(stage, "_soundUIItemList/" + std::to_string(cell) + "/Drag/_goContent/_imgDisabled");
    out.push_back("cell " + std::to_string(cell) + (used && (*used)["active"] == true ? " in use" : " free"));
  }
  out.push_back("solo " + ComponentField(&stage, "ScreenInGame", "SoloIndex").dump());
  return out;
}

void ExpectClean(const Outcome& r) {
  ASSERT_EQ(r.status, 0) << r.errors;
  for (const Json& log : r.OfType("log")) EXPECT_NE(log["level"], "error") << log["text"];
}

constexpr const char* kNoAds = "--set AdsManager.isDebug=true --set SecondaryAdsManager.isDebug=true";

// Keys before any focus, then: Tab and Enter pick the first cell, Shift+Tab walks back over the slots
// to slot 3, where M and Delete do nothing (its controls are hidden) and Enter drops the cell; M and S
// mute and solo it; the locked second cell dropped on slot 5 and the first cell, now in use, dropped
// there too behave as a finger's drops; Delete sends the performer away. The touch twin drags and
// taps the same things.
TEST_F(ScenarioTest, KeysOnTheStageDoWhatTheirTouchesDo) {
  const Outcome keys = Sim("keys_stage.json", kNoAds);
  const Outcome touch = Sim("keys_stage_touch.json", kNoAds);
  ExpectClean(keys);
  ExpectClean(touch);
  EXPECT_EQ(Effects(keys), Effects(touch));
  for (const char* label : {"muted", "soloed", "removed"})
    EXPECT_EQ(StageState(keys, label), StageState(touch, label)) << label;
  EXPECT_EQ(StageState(keys, "soloed"),
            (std::vector<std::string>{"performer solo", "empty", "cell 0 in use", "cell 1 free", "solo 1"}));
  EXPECT_EQ(StageState(keys, "removed")[0], "empty");

  // The dropped cell was the one picked, and each drop cleared the pick.
  const std::vector<Json> placed = Where(keys, "drag", {{"kind", "end"}, {"placed", true}});
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0]["sound"], 1);
  const std::vector<Json> focus = keys.OfType("focus");
  ASSERT_FALSE(focus.empty());
  EXPECT_EQ(focus.front()["target"], "cell") << "the first key with a focus target focuses the first cell";
  EXPECT_EQ(focus.front()["index"], 0);
  EXPECT_EQ(focus.back()["picked"], nullptr);
  // The keys before the first Tab had nothing to act on: nothing at all came of them.
  const int64_t first_focus = focus.front()["frame"];
  for (const Json& l : keys.lines)
    if (l["frame"].get<int64_t>() < first_focus && l["type"] != "step") EXPECT_NE(l["type"], "sound") << l.dump();
  EXPECT_TRUE(touch.OfType("focus").empty()) << "touches move no focus";
}

// Escape presses a popup's close button: during the tutorial's pop-in it does nothing (as a tap on
// the button does then), once it is open it closes it, and it closes the settings. While a popup
// covers the stage, the stage's places take no focus.
TEST_F(ScenarioTest, EscapePressesTheCloseButtonOfTheOpenPopup) {
  const Outcome keys = Sim("keys_popups.json", kNoAds);
  const Outcome touch = Sim("keys_popups_touch.json", kNoAds);
  ExpectClean(keys);
  ExpectClean(touch);
  EXPECT_EQ(Effects(keys), Effects(touch));
  EXPECT_EQ(Where(keys, "view", {{"name", "TutorialPopup"}, {"showing", false}}).size(), 1u);
  EXPECT_EQ(Where(keys, "view", {{"name", "SettingsPopup"}, {"showing", false}}).size(), 1u);
  for (const char* label : {"tutorial closed", "settings closed"})
    EXPECT_EQ(DumpLabelled(keys, label).at("node").value("active", Json()), true) << label;
  EXPECT_TRUE(keys.OfType("focus").empty()) << "nothing on the stage is reachable under a popup";
}

// On the theme selection screen no key has anything to act on: the run is the same as one that
// waited instead, record for record (the idle prompt does not count a key as a touch either).
TEST_F(ScenarioTest, KeysWithNothingToActOnChangeNothing) {
  const Outcome keys = SimFromStart("keys_home.json");
  const Outcome idle = SimFromStart("keys_home_idle.json");
  ExpectClean(keys);
  ExpectClean(idle);
  auto without_steps = [](const Outcome& r) {
    std::vector<std::string> out;
    for (const Json& l : r.lines)
      if (l["type"] != "step") out.push_back(l.dump());
    return out;
  };
  EXPECT_EQ(without_steps(keys), without_steps(idle));
  EXPECT_EQ(Where(keys, "view", {{"name", "ThumbSelectScreen"}, {"showing", true}}).size(), 1u);
}

}  // namespace

// The app shell as a player starts it: the loading scene, the home screen, the popups, the idle prompt.
#include <gtest/gtest.h>

#include "scenarios/ScenarioHarness.h"

namespace {

using scenario::Json;
using scenario::Outcome;
using scenario::ScenarioTest;

// The dump labelled `label`.
Json DumpOf(const Outcome& r, const std::string& label) {
  for (const Json& d : r.OfType("dump"))
    if (d["label"] == label) return d;
  ADD_FAILURE() << "no dump " << label;
  return Json::object();
}

// The node at a path of names ("Canvas/Screen/ScreenInGame") in any scene of a dump; null if none.
const Json* NodeAt(const Json& dump, const std::string& path) {
  std::vector<std::string> names;
  for (size_t at = 0; at <= path.size();) {
    size_t next = path.find('/', at);
    if (next == std::string::npos) next = path.size();
    names.push_back(path.substr(at, next - at));
    at = next + 1;
  }
  if (!dump.contains("scenes")) return nullptr;
  for (const Json& scene : dump["scenes"]) {
    const Json* list = &scene["roots"];
    const Json* node = nullptr;
    for (const std::string& name : names) {
      node = nullptr;
      for (const Json& n : *list)
        if (n["name"] == name) node = &n;
      if (!node) break;
      list = &(*node)["children"];
    }
    if (node) return node;
  }
  return nullptr;
}

// A reflected field of the node's component of class `type`.
Json FieldOf(const Json& dump, const std::string& path, const std::string& type, const std::string& field) {
  const Json* node = NodeAt(dump, path);
  if (!node) {
    ADD_FAILURE() << "no node " << path;
    return nullptr;
  }
  for (const Json& c : (*node)["components"])
    if (c["type"] == type) return c["fields"][field];
  ADD_FAILURE() << path << " has no " << type;
  return nullptr;
}

std::vector<Json> LogLines(const Outcome& r, const std::string& text) {
  std::vector<Json> out;
  for (const Json& l : r.OfType("log"))
    if (l["text"] == text) out.push_back(l);
  return out;
}

double FirstMusicPlay(const Outcome& r) {
  for (const Json& m : r.OfType("music"))
    if (m.value("kind", "") == "play" && m.value("key", "") == "bgm") return m["t"].get<double>();
  return -1;
}

constexpr const char* kHome = "Canvas/Screen/ThumbSelectScreen";
constexpr const char* kStage = "Canvas/Screen/ScreenInGame";

TEST_F(ScenarioTest, LoadingCountsToAHundredThenTheHomeScreenOpensWithItsMusic) {
  Outcome r = SimFromStart("shell_loading.json");
  ASSERT_EQ(r.status, 0) << r.errors;
  // The sequence starts on the first frame (1/60 s) and its progress 0.1 s later: at 0.95 s the bar
  // is linear, the label counts with the default out-quad easing.
  const Json counting = DumpOf(r, "counting");
  const double share = (0.95 - (1.0 / 60 + 0.1)) / 1.5;
  EXPECT_NEAR(FieldOf(counting, "Canvas/Bar/_loadingFillImage", "Image", "fill_amount").get<double>(), share, 1e-4);
  const int percent = int(100 * (1 - (1 - share) * (1 - share)));
  EXPECT_EQ(FieldOf(counting, "Canvas/_loadingText", "Text", "text"), "Loading " + std::to_string(percent) + "%");
  const Json before = DumpOf(r, "before the app-open step");
  EXPECT_EQ(FieldOf(before, "Canvas/_loadingText", "Text", "text"), "Loading 100%");
  EXPECT_EQ(FieldOf(before, "Canvas/Bar/_loadingFillImage", "Image", "fill_amount"), 1.0);
  // 0.1 s wait, the load, 1.5 s more; with no app-open advertisement the home scene follows at once.
  const double home = FirstMusicPlay(r);
  EXPECT_GT(home, 1.7);
  EXPECT_LT(home, 1.75);
  const Json shown = DumpOf(r, "home");
  EXPECT_EQ(NodeAt(shown, "Canvas/_loadingText"), nullptr) << "the loading scene is gone";
  EXPECT_EQ(FieldOf(shown, kHome, "ThumbSelectScreen", "_isShowing"), true);
  EXPECT_EQ(FieldOf(shown, "Services/AppOpenAdManager", "AppOpenAdManager", "isStart"), false);
  // Six themes: three rows, the native cell after the first.
  std::vector<std::string> list;
  for (const Json& n : (*NodeAt(shown, std::string(kHome) + "/List"))["children"])
    if (n["active"] == true) list.push_back(n["name"]);
  EXPECT_EQ(list, (std::vector<std::string>{"0", "Native0", "1", "2"}));
  EXPECT_EQ(FieldOf(shown, std::string(kHome) + "/List/2/_thumbItem2/_nameTMP", "Text", "text"), "Deep Forest");
}

TEST_F(ScenarioTest, TheAppOpenAdvertisementComesAtTheEndOfLoadingAndTheHomeSceneWithIt) {
  Outcome r = SimFromStart("shell_app_open.json");
  ASSERT_EQ(r.status, 0) << r.errors;
  double shown = -1;
  for (const Json& a : r.OfType("ad"))
    if (a.value("format", "") == "app_open" && a.value("event", "") == "show" && shown < 0)
      shown = a["t"].get<double>();
  EXPECT_GT(shown, 1.7);
  EXPECT_LT(shown, 1.75);
  // The controller reports back on the advertisement's first event (its revenue), so the home scene
  // is ready under it.
  EXPECT_NEAR(FirstMusicPlay(r), shown, 0.1);
  EXPECT_EQ(FieldOf(DumpOf(r, "home"), kHome, "ThumbSelectScreen", "_isShowing"), true);
}

TEST_F(ScenarioTest, ACardOpensItsThemeStopsTheMusicAndTheIdlePromptStaysQuiet) {
  Outcome r = SimFromStart("shell_theme.json");
  ASSERT_EQ(r.status, 0) << r.errors;
  const Json stage = DumpOf(r, "stage");
  EXPECT_EQ(FieldOf(stage, kStage, "ScreenInGame", "_isShowing"), true);
  EXPECT_EQ(FieldOf(stage, kStage, "ScreenInGame", "_currentTheme"), 3);
  EXPECT_NEAR(FieldOf(stage, kStage, "ScreenInGame", "_cycleTime").get<double>(), 4.8, 1e-5);
  EXPECT_EQ(FieldOf(stage, kHome, "ThumbSelectScreen", "_isShowing"), false);
  bool stopped = false;
  for (const Json& m : r.OfType("music")) stopped = stopped || (m["kind"] == "stop" && m["key"] == "bgm");
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(LogLines(r, "done counting").empty()) << "no idle prompt while the stage is up";
}

// With the interstitial gate open, the card's click_theme interstitial comes first; the stage opens
// on the card's theme only when it closes.
TEST_F(ScenarioTest, TheStageOpensWhenTheClickThemeInterstitialCloses) {
  Outcome r = SimFromStart("shell_click_theme.json");
  ASSERT_EQ(r.status, 0) << r.errors;
  double shown = -1;
  for (const Json& a : r.OfType("ad"))
    if (a.value("format", "") == "interstitial" && a.value("event", "") == "show" &&
        a.value("placement", "") == "click_theme")
      shown = a["t"];
  EXPECT_GT(shown, 0) << "the click offered click_theme";
  auto stage_field = [&](const std::string& label, const std::string& field) {
    const Json dump = DumpOf(r, label);
    if (!dump.contains("node")) return Json();
    for (const Json& c : dump["node"]["components"])
      if (c["type"] == "ScreenInGame") return Json(c["fields"][field]);
    return Json();
  };
  EXPECT_EQ(stage_field("under the advertisement", "_isShowing"), false);
  EXPECT_EQ(stage_field("stage", "_isShowing"), true);
  EXPECT_EQ(stage_field("stage", "_currentTheme"), 2) << "the right card of the first row";
}

TEST_F(ScenarioTest, SixtySecondsWithoutATouchOfferTheIdleInterstitialAndATouchRestartsTheWait) {
  Outcome r = SimFromStart("shell_idle.json");
  ASSERT_EQ(r.status, 0) << r.errors;
  const double home = FirstMusicPlay(r);
  std::vector<Json> done = LogLines(r, "done counting");
  ASSERT_EQ(done.size(), 2u);
  // The press at 60.5 s came before the first minute was up; then a minute after it, and another.
  EXPECT_NEAR(done[0]["t"].get<double>(), 60.5 + 60, 0.05);
  EXPECT_NEAR(done[1]["t"].get<double>(), 60.5 + 120, 0.05);
  EXPECT_GT(60.5, home + 58);
  EXPECT_EQ(LogLines(r, "click").size(), 1u) << "the release does not count";
}

TEST_F(ScenarioTest, SettingsIgnoreAnEarlyCloseStoreTheSwitchesAndBringTheNativeCellBack) {
  Outcome r = SimFromStart("shell_settings.json");
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::string popup = "Canvas/Popup/SettingsPopup";
  EXPECT_EQ(FieldOf(DumpOf(r, "open"), popup, "SettingsPopup", "_isShowing"), true)
      << "a close during the pop-in is ignored";
  EXPECT_EQ((*NodeAt(DumpOf(r, "open"), std::string(kHome) + "/List/Native0"))["active"], false)
      << "the native cell is off while the popup is up";
  // Sound off, then the music switch: its own click is already silent.
  std::vector<Json> clicks;
  for (const Json& e : r.OfType("sound"))
    if (e["kind"] == "play" && e["key"] == "click") clicks.push_back(e);
  ASSERT_GE(clicks.size(), 3u);
  EXPECT_EQ(clicks[0]["mute"], false) << "the settings button";
  EXPECT_EQ(clicks[1]["mute"], true) << "the sound switch's own click, after switching off";
  std::string record;
  for (const Json& p : r.OfType("pref"))
    if (p["key"] == "UserData") record = p["value"];
  EXPECT_NE(record, "");
  const Json closed = DumpOf(r, "closed");
  EXPECT_EQ(FieldOf(closed, popup, "SettingsPopup", "_isShowing"), false);
  EXPECT_EQ((*NodeAt(closed, std::string(kHome) + "/List/Native0"))["active"], true);
  // A fresh start reads the switches back before the popup is ever opened: the menu music starts muted.
  Outcome again = SimFromStart("shell_loading.json", "", false);
  ASSERT_EQ(again.status, 0) << again.errors;
  bool muted_music = false;
  for (const Json& m : again.OfType("music"))
    if (m["kind"] == "play" && m["key"] == "bgm") muted_music = m["mute"];
  EXPECT_TRUE(muted_music);
}

TEST_F(ScenarioTest, TheNoConnectionPopupFollowsTheNetworkAndAsksForTheWifiSettings) {
  Outcome r = SimFromStart("shell_net.json");
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::string popup = "Canvas/AlwaysOnTop/NoInternetPopup";
  EXPECT_EQ(FieldOf(DumpOf(r, "online"), popup, "NoInternetPopup", "_isShowing"), false);
  EXPECT_EQ(FieldOf(DumpOf(r, "offline"), popup, "NoInternetPopup", "_isShowing"), true);
  EXPECT_EQ(FieldOf(DumpOf(r, "back"), popup, "NoInternetPopup", "_isShowing"), false);
  ASSERT_EQ(r.OfType("system").size(), 1u);
  EXPECT_EQ(r.OfType("system")[0]["target"], "android.settings.WIFI_SETTINGS");
}

}  // namespace

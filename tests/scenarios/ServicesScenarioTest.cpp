// The online services in whole-program runs: remote configuration from a real local server, broken
// settings that leave the services off, the readiness check forced by the script, bad ads steps.
#include <httplib.h>

#include <map>
#include <thread>

#include "ScenarioHarness.h"

namespace {

using scenario::Json;
using scenario::Outcome;
using scenario::ScenarioTest;

bool HasLog(const Outcome& r, const std::string& level, const std::string& start) {
  for (const Json& l : r.OfType("log"))
    if (l["level"] == level && l["text"].get<std::string>().starts_with(start)) return true;
  return false;
}

// The value a preference was last written with, or null.
Json LastPref(const Outcome& r, const std::string& key) {
  Json value;
  for (const Json& p : r.OfType("pref"))
    if (p["key"] == key) value = p["value"];
  return value;
}

// The named component's fields in the last dump with that label.
Json FieldsOf(const Outcome& r, const std::string& label, const std::string& node, const std::string& component) {
  for (const Json& d : r.OfType("dump")) {
    if (d["label"] != label) continue;
    std::vector<Json> todo(d["scenes"].begin(), d["scenes"].end());
    while (!todo.empty()) {
      Json n = todo.back();
      todo.pop_back();
      if (n.contains("name") && n["name"] == node && n.contains("components"))
        for (const Json& c : n["components"])
          if (c.value("type", "") == component) return c.value("fields", Json::object());
      for (const char* children : {"roots", "children"})
        if (n.contains(children)) todo.insert(todo.end(), n[children].begin(), n[children].end());
    }
  }
  return nullptr;
}

TEST_F(ScenarioTest, RemoteValuesFromALocalServerReachTheGameAndItsCache) {
  httplib::Server server;
  server.set_keep_alive_max_count(1);
  server.Get("/config", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("{\"ads_interval_android\": 12.9, \"show_mrec\": false, \"collap_capping\": -3.5}",
                    "application/json");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  Outcome r = Sim("services_remote.json",
                  "--set Services.remote_config.address=http://127.0.0.1:" + std::to_string(port) + "/config");
  server.stop();
  serving.join();
  ASSERT_EQ(r.status, 0) << r.errors;
  // The script let simulated time stand while the server answered: the fetch lands on a known frame.
  EXPECT_TRUE(HasLog(r, "info", "Remote data loaded and ready (last fetch time 2026-01-01 00:00:00 UTC)."));
  for (const Json& l : r.OfType("log"))
    if (l["text"] == "Fetch completed successfully!") EXPECT_EQ(l["frame"], 7);
  EXPECT_EQ(LastPref(r, "ads_interval_android"), 12);
  EXPECT_EQ(LastPref(r, "collap_capping"), 30);  // -3 s is no capping: the key keeps its value
  EXPECT_TRUE(HasLog(r, "warning", "RemoteConfig: ignoring the served collap_capping (below 1 s)"));
  EXPECT_EQ(LastPref(r, "show_mrec"), 0);
  EXPECT_EQ(LastPref(r, "localization"), 1);  // not served: the cache default pushed as the default
  const Json control = FieldsOf(r, "online", "RemoteConfigControl", "RemoteConfigControl");
  ASSERT_TRUE(control.is_object()) << "no RemoteConfigControl in the dump";
  EXPECT_EQ(control["ads_interval_android"], 12);
  EXPECT_EQ(control["isDataFetched"], true);
  // The connectivity poll follows the simulated network.
  EXPECT_EQ(FieldsOf(r, "offline", "InternetChecker", "Framework.InternetChecker")["_internetStatus"], false);
}

// How many components of each class the dump labelled `label` holds, over every scene, and how many
// roots are named `root`.
std::map<std::string, int> ComponentsIn(const Outcome& r, const std::string& label, const std::string& root,
                                        int& roots) {
  std::map<std::string, int> out;
  roots = 0;
  for (const Json& d : r.OfType("dump")) {
    if (d["label"] != label) continue;
    std::vector<Json> todo;
    for (const Json& scene : d["scenes"])
      for (const Json& n : scene["roots"]) {
        roots += n["name"] == root;
        todo.push_back(n);
      }
    while (!todo.empty()) {
      Json n = todo.back();
      todo.pop_back();
      if (n.contains("components"))
        for (const Json& c : n["components"]) ++out[c.value("type", "")];
      if (n.contains("children")) todo.insert(todo.end(), n["children"].begin(), n["children"].end());
    }
  }
  return out;
}

TEST_F(ScenarioTest, EitherStartHasOneSetOfServicesAndTheRunsOverridesReachTheOneInUse) {
  for (const char* start : {"loading", "direct"}) {
    SCOPED_TRACE(start);
    const std::string overlay_off = "--set RemoteConfigControl.mrec_collap_on_off=false";
    Outcome r = std::string(start) == "direct"
                    ? Sim("services_one_of_each.json", overlay_off + " --set Stage.Theme=Theme2")
                    : SimFromStart("services_one_of_each.json", overlay_off);
    ASSERT_EQ(r.status, 0) << r.errors;
    for (const char* label : {"started", "later"}) {
      SCOPED_TRACE(label);
      int roots = 0;
      std::map<std::string, int> count = ComponentsIn(r, label, "Services", roots);
      EXPECT_EQ(roots, 1);
      for (const char* one : {"RemoteConfigControl", "ServicesBootstrap", "MainThreadDispatcher", "AdsManager",
                              "AppOpenAdManager", "SecondaryAdsManager"})
        EXPECT_EQ(count[one], 1) << one;
      // The one in use read its cache (show_mrec's cache default is true) and kept the override.
      const Json control = FieldsOf(r, label, "RemoteConfigControl", "RemoteConfigControl");
      EXPECT_EQ(control["show_mrec"], true);
      EXPECT_EQ(control["mrec_collap_on_off"], false);
    }
    // Over more than one of the overlay's periods it never comes up.
    EXPECT_TRUE(scenario::Where(r, "ad", {{"network", "mediation"}, {"format", "mrec"}, {"event", "show"}}).empty());
  }
}

TEST_F(ScenarioTest, BrokenServiceSettingsNameTheFieldAndTheGameRunsWithServicesOff) {
  Outcome r = Sim("services_remote.json", "--set Services.mediation.sdk_key=short");
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(HasLog(r, "error", "")) << "an error line";
  bool named = false;
  for (const Json& l : r.OfType("log")) {
    const std::string text = l["text"];
    named = named || (text.find("--set Services.mediation.sdk_key: must be 86") != std::string::npos);
    EXPECT_EQ(text.find("services.json: mediation.sdk_key"), std::string::npos) << "the file was fine: " << text;
    EXPECT_EQ(text.find("short"), std::string::npos) << "the key itself is never quoted: " << text;
  }
  EXPECT_TRUE(named);
  EXPECT_TRUE(HasLog(r, "error", "Could not resolve all remote services dependencies: InvalidSettings"));
  EXPECT_FALSE(HasLog(r, "info", "RemoteConfig configured and ready!"));
  EXPECT_FALSE(r.OfType("dump").empty()) << "the game kept running";
}

TEST_F(ScenarioTest, TheScriptDecidesWhatTheReadinessCheckAnswers) {
  Outcome r = Sim("services_forced.json");
  ASSERT_EQ(r.status, 0) << r.errors;
  int refused = 0, ready_at = -1;
  for (const Json& l : r.OfType("log")) {
    if (l["text"] == "Could not resolve all remote services dependencies: UpdateRequired") ++refused;
    if (l["text"] == "RemoteConfig configured and ready!") ready_at = l["frame"];
  }
  EXPECT_EQ(refused, 3);                                              // the checks at 0, 1 and 2 s
  EXPECT_GT(ready_at, 123);                                           // the first check after the script let go, at 3 s
  EXPECT_TRUE(HasLog(r, "info", "Fetch failed for unknown reason"));  // no address configured
}

TEST_F(ScenarioTest, AdsStepsThatCannotBeDoneEndTheRunNamingTheStep) {
  Outcome nothing = Sim("ads_tap_nothing.json");
  EXPECT_EQ(nothing.status, 2);
  EXPECT_NE(
      nothing.errors.find(
          "step 2 {\"ads\":{\"tap\":\"close\"}}: cannot tap \"close\": no full-screen advertisement is on screen"),
      std::string::npos)
      << nothing.errors;
  Outcome bad = Sim("ads_bad_behaviour.json");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.errors.find("step 1"), std::string::npos) << bad.errors;
  EXPECT_NE(bad.errors.find("the mediation network has no app_open format"), std::string::npos) << bad.errors;
  EXPECT_TRUE(bad.lines.empty()) << "a bad script is refused before anything runs";
}

}  // namespace

// Whole-program runs of the stage's theme art: the buttons, desk, boards, light, speaker speed and
// decoration each theme's records in the scene files give, checked on dumps of the stage as the
// theme changes; and the designer's mistakes (two records for a theme, a theme without one).
#include <filesystem>
#include <fstream>
#include <map>

#include "ScenarioHarness.h"
#include "support/ContentCopy.h"

namespace {

using scenario::Json;
using scenario::Outcome;
using scenario::ScenarioTest;
namespace fs = std::filesystem;

constexpr const char* kScript = "stage_theme_art.json";
// The images that take a record's pictures, in the record's order, from the stage node.
const std::pair<const char*, const char*> kPictures[] = {
    {"_btnHome", "BtnHome"},           {"_btnTutorial", "BtnTutorial"}, {"_btnSetting", "BtnSetting"},
    {"_btnReset", "BtnReset"},         {"ThemeArt/_imgTable", "Table"}, {"ThemeArt/_imgStage1", "Stage1"},
    {"ThemeArt/_imgStage2", "Stage2"},
};

// What the theme art decides on the stage: seven pictures, the light, both speakers' speed, and which
// theme's decoration shows.
struct Look {
  std::vector<std::string> pictures;
  bool light = false;
  double speaker1 = 0, speaker2 = 0;
  std::vector<std::string> decor;  // the decoration groups switched on
  friend bool operator==(const Look&, const Look&) = default;
};

std::ostream& operator<<(std::ostream& out, const Look& l) {
  out << "pictures";
  for (auto& p : l.pictures) out << " " << p;
  out << ", light " << l.light << ", speakers " << l.speaker1 << " " << l.speaker2 << ", decor";
  for (auto& d : l.decor) out << " " << d;
  return out;
}

const Json* Child(const Json& node, const std::string& path) {
  const Json* at = &node;
  size_t from = 0;
  while (at && from <= path.size()) {
    const size_t to = std::min(path.find('/', from), path.size());
    const std::string name = path.substr(from, to - from);
    const Json* next = nullptr;
    for (const Json& c : (*at)["children"])
      if (c["name"] == name) next = &c;
    at = next;
    from = to + 1;
  }
  return at;
}

const Json* ComponentOf(const Json* node, const char* type) {
  if (!node) return nullptr;
  for (const Json& c : (*node)["components"])
    if (c["type"] == type) return &c;
  return nullptr;
}

// The look of a dump of the stage subtree.
Look LookOf(const Json& dump) {
  const Json& stage = dump["node"];
  Look look;
  for (auto& [image, field] : kPictures) {
    const Json* c = ComponentOf(Child(stage, image), "Image");
    look.pictures.push_back(c ? c->at("fields").value("sprite", "") : "?");
  }
  const Json* light = Child(stage, "ThemeArt/_goLight");
  look.light = light && (*light)["active"] == true;
  auto speed = [&](const char* name) {
    const Json* c = ComponentOf(Child(stage, name), "SkeletonAnimation");
    return c ? c->at("fields")["time_scale"].get<double>() : -1.0;
  };
  look.speaker1 = speed("_speaker1");
  look.speaker2 = speed("_speaker2");
  if (const Json* decor = Child(stage, "ThemeArt/Decor"))
    for (const Json& group : (*decor)["children"])
      if (group["active"] == true) look.decor.push_back(group["name"]);
  return look;
}

// The look a theme's record in the home scene gives (its decoration group named after the theme).
Look LookOfRecord(const Json& record) {
  Look look;
  for (auto& [image, field] : kPictures) look.pictures.push_back(record[field]);
  look.light = record["LightActive"];
  look.speaker1 = look.speaker2 = double(record["SpeakerTimeScale"].get<float>());
  look.decor = {"Theme" + std::to_string(record["Theme"].get<int>())};
  return look;
}

Json ReadJson(const fs::path& file) { return Json::parse(scenario::ReadFile(file)); }

Json& RecordList(Json& home) {
  for (Json& node : home["nodes"])
    if (node["name"] == "ThemeAssetHolder") return node["components"]["ThemeAssetHolder"]["_themeAssetList"];
  throw std::runtime_error("the home scene has no ThemeAssetHolder");
}

Json& EventList(Json& stage_template) {
  for (Json& child : stage_template["root"]["children"])
    if (child["name"] == "ThemeArt") return child["components"]["EventChanger"]["_config"];
  throw std::runtime_error("the stage template has no ThemeArt");
}

// The shipped home scene's record of each theme, by theme number.
std::map<int, Json> ShippedRecords() {
  Json home = ReadJson(fs::path(MIXSTAGE_CONTENT) / "scenes" / "Home.json");
  std::map<int, Json> out;
  for (const Json& r : RecordList(home)) out.emplace(r["Theme"].get<int>(), r);
  return out;
}

std::map<std::string, Look> LooksByLabel(const Outcome& r) {
  std::map<std::string, Look> out;
  for (const Json& d : r.OfType("dump")) out[d["label"]] = LookOf(d);
  return out;
}

// The opening theme's art is applied once the changers register, half a second after they are
// created, though the stage took the theme before; from then on each theme change brings the whole
// record and the theme's decoration in the same frame.
TEST_F(ScenarioTest, EachThemeBringsItsPicturesLightSpeakerSpeedAndDecoration) {
  std::map<int, Json> records = ShippedRecords();
  ASSERT_EQ(records.size(), 6u);
  Outcome r = Sim(kScript, "--set Stage.Theme=Theme3");
  ASSERT_EQ(r.status, 0) << r.errors;
  for (const Json& log : r.OfType("log")) EXPECT_NE(log["level"], "error") << log["text"];
  std::map<std::string, Look> looks = LooksByLabel(r);
  ASSERT_EQ(looks.size(), 5u);

  // Until the changers register the stage wears its file's art, whatever its theme.
  EXPECT_EQ(looks["before registration"], looks["created"]);
  EXPECT_NE(looks["created"], LookOfRecord(records[3]));
  EXPECT_EQ(looks["registered"], LookOfRecord(records[3]));
  EXPECT_EQ(looks["Theme4"], LookOfRecord(records[4]));
  EXPECT_EQ(looks["Theme2"], LookOfRecord(records[2]));
  EXPECT_FALSE(looks["Theme4"].light);  // the one theme without a stage light
  EXPECT_TRUE(looks["Theme2"].light);
  int registered = -1, changes = 0;
  for (const Json& d : r.OfType("dump"))
    if (d["label"] == "registered") registered = d["frame"];
  for (const Json& d : r.OfType("dump")) changes += d["frame"] == registered;
  EXPECT_EQ(registered, 30);
  EXPECT_EQ(changes, 3) << "each theme change shows at once";
}

// A second record or event of a theme is never used, and a theme with neither leaves the stage as
// the last theme dressed it.
TEST_F(ScenarioTest, TheFirstRecordOfAThemeWinsAndAThemeWithoutOneKeepsTheLastArt) {
  std::map<int, Json> records = ShippedRecords();
  // A content folder like the built one with the designer's slips: Theme4 has no record and no event,
  // Theme2 has a second record (Theme5's art, light off, double speed) and a second event (Theme5's
  // decoration) after its own.
  const fs::path content = work_ / "content";
  fs::create_directories(content / "scenes");
  fs::create_directories(content / "prefabs");
  for (const fs::directory_entry& e : fs::directory_iterator(MIXSTAGE_CONTENT))
    if (e.path().filename() != "scenes" && e.path().filename() != "prefabs")
      testing_support::LinkEntry(e.path(), content / e.path().filename());
  for (const fs::directory_entry& e : fs::directory_iterator(fs::path(MIXSTAGE_CONTENT) / "prefabs"))
    if (e.path().filename() != "ScreenInGame.json")
      testing_support::LinkFile(e.path(), content / "prefabs" / e.path().filename());
  testing_support::LinkFile(fs::path(MIXSTAGE_CONTENT) / "scenes" / "Loading.json",
                            content / "scenes" / "Loading.json");

  Json home = ReadJson(fs::path(MIXSTAGE_CONTENT) / "scenes" / "Home.json");
  Json& list = RecordList(home);
  Json second = records[5];
  second["Theme"] = 2;
  second["LightActive"] = false;
  second["SpeakerTimeScale"] = 2;
  Json kept = Json::array();
  for (const Json& rec : list)
    if (rec["Theme"] != 4) kept.push_back(rec);
  kept.push_back(second);
  list = kept;
  std::ofstream(content / "scenes" / "Home.json") << home.dump(2);

  Json stage = ReadJson(fs::path(MIXSTAGE_CONTENT) / "prefabs" / "ScreenInGame.json");
  Json& events = EventList(stage);
  Json second_event;
  Json kept_events = Json::array();
  for (const Json& e : events) {
    if (e["Theme"] == 5) second_event = e;
    if (e["Theme"] != 4) kept_events.push_back(e);
  }
  second_event["Theme"] = 2;
  kept_events.push_back(second_event);
  events = kept_events;
  std::ofstream(content / "prefabs" / "ScreenInGame.json") << stage.dump(2);

  Outcome r = Sim(kScript, "--set Content.Folder=" + content.string());
  ASSERT_EQ(r.status, 0) << r.errors;
  for (const Json& log : r.OfType("log")) EXPECT_NE(log["level"], "error") << log["text"];
  std::map<std::string, Look> looks = LooksByLabel(r);
  EXPECT_EQ(looks["registered"], LookOfRecord(records[1]));
  EXPECT_EQ(looks["Theme4"], looks["registered"]) << "a theme without art keeps the last theme's";
  EXPECT_EQ(looks["Theme2"], LookOfRecord(records[2]));
}

}  // namespace

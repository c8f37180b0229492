// The simulator driver on a small test program: script validation, wait timing, dumps, the pause,
// quit and kill endings, the device steps and determinism of the trace.
#include "app/Sim.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/TestScene.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Wav.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/platform/Device.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/TempDir.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "game/data/SaveForms.h"

namespace {

using engine::Json;

// Records what the program can observe each frame into its fields, so dumps show it.
class Probe final : public engine::Component {
  // The name given here is the "type" a dump shows. Settings reach the fields through it, as
  // "Test.Probe.label" or in the short form "Probe.quit_at_frame".
  MIXSTAGE_COMPONENT(Probe, "Test.Probe")

 public:
  // Counted up at the start of Update, so on the root probe it equals the frame number in these
  // tests, and the three "at_frame" fields below are compared with it.
  int updates = 0;
  int quit_at_frame = -1;     // asks the program to quit on this update, when not -1
  int vibrate_at_frame = -1;  // pulses the vibrator on this update, when not -1
  int play_at_frame = -1;     // plays a one-sample click on this update, when not -1
  std::string label = "plain";
  // The -1 here and in orientation stays until the first Update, so a dump on frame 0 shows that
  // nothing has been read yet.
  int reachability = -1;
  int orientation = -1;
  int width = 0, height = 0;
  bool pressed = false;
  engine::Vec2 pointer;
  int last_roll = 0;
  std::string clock;       // the device's local date and time
  int pref_at_start = -1;  // "probe.start" as the store held it when the probe woke

  // The names passed here are what the tests look up in a dump and assign through settings. A
  // field left out would not show in a dump, and a renamed one must be renamed in the tests too.
  void Fields(engine::FieldVisitor& v) override {
    v.Field("updates", updates);
    v.Field("quit_at_frame", quit_at_frame);
    v.Field("vibrate_at_frame", vibrate_at_frame);
    v.Field("play_at_frame", play_at_frame);
    v.Field("label", label);
    v.Field("reachability", reachability);
    v.Field("orientation", orientation);
    v.Field("width", width);
    v.Field("height", height);
    v.Field("pressed", pressed);
    v.Field("pointer", pointer);
    v.Field("last_roll", last_roll);
    v.Field("clock", clock);
    v.Field("pref_at_start", pref_at_start);
  }

 protected:
  // Read once, on waking, so the value shows what the store held before the first update. A
  // missing key gives -1, the same as the field's initial value.
  void Awake() override { pref_at_start = engine().prefs().GetInt("probe.start", -1); }
  void Update() override {
    // Comes before the comparisons below, so the first update is number 1 and quit_at_frame=5 acts
    // on frame 5.
    ++updates;
    engine::Device& device = engine().device();
    reachability = int(device.reachability());
    orientation = int(device.orientation());
    width = device.screen_width();
    height = device.screen_height();
    pressed = engine().input().pressed();
    pointer = engine().input().position();
    clock = engine::FormatLocalTime(engine().clock().Now());
    // Drawn on each update from the shared generator, which makes the seed visible in dumps and,
    // through the log line below, in the trace.
    last_roll = engine::Random::Shared().Range(0, 1000000);
    // Logged on updates 20, 40, 60 and so on. Tests rely on this spacing: the kill test expects
    // exactly one such line in 30 frames, and the pause test stays under 20 to have none.
    if (updates % 20 == 0) engine::Log::Info("roll " + std::to_string(last_roll));
    if (updates == quit_at_frame) engine().app().Quit();
    if (updates == vibrate_at_frame) device.Vibrate(30, 128);
    if (updates == play_at_frame) PlayClick();
  }
  void PlayClick() {
    // 480 samples at 48 kHz last 10 ms. With one sample that is not zero, and that one first, the
    // first loud sample of the output marks where the clip began.
    std::vector<float> samples(480, 0.0f);
    samples[0] = 0.5f;  // one spike, on the clip's first sample
    std::string error;
    auto* source = node()->GetComponent<engine::AudioSource>();
    // The source is added on first use, after the probe, so the probe stays the node's first
    // component, where RootProbeFields looks for it.
    if (!source) source = node()->AddComponent<engine::AudioSource>();
    source->set_clip(engine::AudioClip::FromSamples("spike", samples, 1, 48000, &error));
    source->Play();
  }
  // The text goes to the trace as a log line, which lets the pause test see on which frame, and
  // before which record, the program was told.
  void OnPause(bool paused) override { engine::Log::Info(paused ? "probe paused" : "probe resumed"); }
  // Doubles as the mark of a proper quit: the write shows in the trace as a "pref" line, and a
  // killed run has none.
  void OnQuit() override { engine().prefs().SetInt("probe.updates", updates); }
};

// Root (Probe) with an inactive child holding a disabled Probe.
void StartTestProgram(engine::Engine& e) {
  // Registering only stores the builder under its name; the LoadScene below asks for the scene by
  // that same name.
  e.scenes().Register("Stage", [](engine::Scene& scene) {
    engine::Node* root = scene.CreateRoot("Root");
    root->AddComponent<Probe>();
    engine::Node* hidden = root->AddChild("Hidden");
    // The node is made inactive and its probe is disabled as well, so a dump has both flags to
    // show as false and a probe whose update count stays 0.
    hidden->SetActive(false);
    hidden->AddComponent<Probe>()->SetEnabled(false);
  });
  e.scenes().LoadScene("Stage");
}

// Logs where a drag began and ended, in window pixels.
class DragProbe final : public engine::Component,
                        public engine::BeginDragHandler,
                        public engine::DragHandler,
                        public engine::EndDragHandler {
  MIXSTAGE_COMPONENT(DragProbe, "Test.DragProbe")
 public:
  void OnBeginDrag(engine::PointerEventData& d) override { Note("drag began", d.position); }
  // Moves are left out of the log on purpose of the tests' reading: the end of the drag is then
  // the last log line, which the drag test takes with back().
  void OnDrag(engine::PointerEventData&) override {}
  void OnEndDrag(engine::PointerEventData& d) override { Note("drag ended", d.position); }

 private:
  // Rounded to whole pixels so that the tests can compare the text exactly, without fractions from
  // the conversion between canvas and window.
  static void Note(const char* what, engine::Vec2 p) {
    engine::Log::Info(std::string(what) + " at " + std::to_string(int(std::lround(p.x))) + "," +
                      std::to_string(int(std::lround(p.y))));
  }
};

// The window test scene (camera, event system, canvas, a button, a dial) plus a draggable square.
void StartUiProgram(engine::Engine& e) {
  e.scenes().Register("Test", [](engine::Scene& scene) {
    // Must come first: it builds the "Canvas" node that the next line looks up and adds to.
    mixstage::BuildTestScene(scene);
    engine::Node* square = scene.Find("Canvas")->AddChild("Draggable");
    auto* rect = square->AddComponent<engine::RectTransform>();
    // Centred on the canvas and then moved 600 units down, which is 300 window pixels at half
    // scale: the square's centre lies at (270, 780).
    rect->SetFixed({0.5f, 0.5f}, {200, 200}, {0, -600});
    square->AddComponent<engine::Image>();
    square->AddComponent<DragProbe>();
  });
  e.scenes().LoadScene("Test");
}

// What one run left behind. The trace is kept twice: as raw text, for comparing runs byte for
// byte, and as parsed lines, for looking at single records.
struct SimResult {
  int status = -1;
  std::string errors;
  std::string trace_text;
  std::vector<Json> lines;
  bool started = false;  // whether the program was started at all

  // Lines of one type, in order.
  std::vector<Json> OfType(std::string_view type) const {
    // Returns copies, so a result can be used after the SimResult it came from is gone.
    std::vector<Json> out;
    for (auto& l : lines)
      if (l["type"] == type) out.push_back(l);
    return out;
  }
};

// Runs the simulator in a temporary folder and reads its trace back. Run writes a script and fills
// in the usual options; RunWith takes options as they are, for tests that need a bad path, a WAV
// file or another program.
class SimTest : public ::testing::Test {
 protected:
  // Keeps the log off the test's own output; the log lines still reach the trace, where the tests
  // read them.
  SimTest() { engine::Log::SetPrintToStderr(false); }

  // Writes `script_text` as the script and runs the test program on it.
  SimResult Run(const std::string& script_text, std::vector<std::string> settings = {}, unsigned long long seed = 1) {
    // The stream is a temporary that closes at the end of this statement, so the script is
    // complete on disk before the simulator reads it.
    std::ofstream(dir / "script.json") << script_text;
    mixstage::SimOptions options;
    options.script = (dir / "script.json").string();
    options.trace = (dir / "trace.jsonl").string();
    // The same folder for each run of one test: what a run stores is there for the next unless the
    // test removes the folder in between.
    options.data_dir = (dir / "data").string();
    options.device_id = "test-device";
    options.seed = seed;
    options.settings = std::move(settings);
    return RunWith(options);
  }

  SimResult RunWith(const mixstage::SimOptions& options, void (*program)(engine::Engine&) = StartTestProgram) {
    SimResult result;
    std::ostringstream errors;
    auto start = [&result, program](engine::Engine& e) {
      // Set before the program is called, so it stays false when a bad script or option ends the
      // run early and is true even if the program itself throws.
      result.started = true;
      program(e);
    };
    result.status = mixstage::RunSimProgram(options, start, errors);
    result.errors = errors.str();
    // Binary, so no line ending is translated and the text holds the file's own bytes. When there
    // is no trace to open, the text and the lines stay empty.
    std::ifstream in(options.trace, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    result.trace_text = text.str();
    std::istringstream lines(result.trace_text);
    for (std::string line; std::getline(lines, line);) {
      // Parsing with exceptions off gives a discarded value for a bad line, so it is reported with
      // its text instead of ending the test by a throw.
      Json j = Json::parse(line, nullptr, false);
      EXPECT_FALSE(j.is_discarded()) << "not a JSON line: " << line;
      // Each line of each trace must carry these four members, so a new record type without them
      // fails here whichever test meets it.
      EXPECT_TRUE(j.contains("frame") && j.contains("t") && j.contains("rt") && j.contains("type")) << line;
      result.lines.push_back(j);
    }
    return result;
  }

  testutil::TempDir dir;
};

// The root Probe's fields in the last dump of the run.
Json RootProbeFields(const SimResult& r) {
  auto dumps = r.OfType("dump");
  // Without this, back() on an empty list would be undefined; a null instead makes the caller's
  // comparison fail.
  if (dumps.empty()) return nullptr;
  // Works for dumps of the whole tree. A dump of a path holds "node" in place of "scenes" and has
  // to be read directly.
  return dumps.back()["scenes"][0]["roots"][0]["components"][0]["fields"];
}

// Steps are counted from 0 and quoted as parsed, so the spaces of the script are gone from the
// message: the second step {"wiat": 2} is named as step 1 {"wiat":2}.
TEST_F(SimTest, MalformedScriptsExitTwoNamingTheStepBeforeAnythingRuns) {
  struct Case {
    std::string script;
    const char* message;  // a fragment of the message on stderr
  };
  // Several rows sit just past a limit: 4294967296 is 2 to the 32nd, and -2147483649 is one below
  // the smallest 32-bit integer. Others are valid JSON of the wrong kind, such as a number in
  // quotes for "wait" or a lower-case key name.
  const Case cases[] = {
      {R"({"wait": 1})", "the script must be a JSON array of steps"},
      {R"([{"wait": 1}, ])", "is not valid JSON"},
      {R"([{"wait": 1}, {"wiat": 2}])", R"(step 1 {"wiat":2}: unknown step "wiat")"},
      {R"([{"swipe": "Root"}])", R"(step 0 {"swipe":"Root"}: unknown step "swipe")"},
      {R"([{"dump": "a"}, {"wait": "1"}])", R"(step 1 {"wait":"1"}: "wait" takes a number of seconds)"},
      {R"([{"wait": true}])", R"(step 0 {"wait":true}: "wait" takes a number of seconds)"},
      {R"([{"wait": -0.5}])", R"(step 0 {"wait":-0.5}: "wait" cannot be negative)"},
      {R"([{"wait": 1e9}])", "\"wait\" is longer than a day"},
      {R"([{"pointer": {"down": [1]}}])", R"(step 0 {"pointer":{"down":[1]}}: pointer "down" takes a position)"},
      {R"([{"pointer": {"down": [1, "2"]}}])", "pointer \"down\" takes a position"},
      {R"([{"pointer": {"down": [1e300, 2]}}])", "pointer \"down\" takes a position"},
      {R"([{"pointer": {"press": [1, 2]}}])", "unknown pointer action \"press\""},
      {R"([{"pointer": {"down": [1, 2], "up": [1, 2]}}])", "\"pointer\" takes one of"},
      {R"([{"pointer": [1, 2]}])", "\"pointer\" takes one of"},
      {R"([{"net": "5g"}])", R"(step 0 {"net":"5g"}: "net" takes "none", "wifi" or "carrier")"},
      {R"([{"orientation": 90}])", "\"orientation\" takes \"portrait\" or \"landscape\""},
      {R"([{"pause": "yes"}])", "\"pause\" takes true or false"},
      {R"([{"quit": false}])", "\"quit\" takes true"},
      {R"([{"kill": 1}])", "\"kill\" takes true"},
      {R"([{"dump": 3}])", "\"dump\" takes a label"},
      {R"([{"dump": {"name": "a"}}])", "\"dump\" takes a label (text) or {\"name\": label, \"path\": node path}"},
      {R"([{"dump": {"name": "a", "path": ""}}])", "\"dump\" takes a label"},
      {R"([{"dump": {"name": "a", "path": "Root", "depth": 1}}])", "unknown dump member \"depth\""},
      {R"([{"theme": "Theme9"}])", "\"theme\" takes a theme's name (Theme1 ... Theme6)"},
      {R"([{"theme": 2}])", "\"theme\" takes a theme's name"},
      {R"([{"key": "F13"}])", R"(step 0 {"key":"F13"}: "key" takes a key's name)"},
      {R"([{"key": "enter"}])", "\"key\" takes a key's name"},
      {R"([{"key": "Shift+"}])", "\"key\" takes a key's name"},
      {R"([{"key": 13}])", "\"key\" takes a key's name"},
      {R"([{"prefs": []}])", "\"prefs\" takes {\"key\": value, ...}"},
      {R"([{"prefs": {}}])", "\"prefs\" takes {\"key\": value, ...}"},
      {R"([{"prefs": {"": 1}}])", "a preference key cannot be empty"},
      {R"([{"prefs": {"Rating": true}}])", "preference \"Rating\": a value is an integer, a number, a text"},
      {R"([{"prefs": {"Rating": [3]}}])", "preference \"Rating\": a value is"},
      {R"([{"prefs": {"count_rate": 4294967296}}])", "preference \"count_rate\": an integer must fit in 32 bits"},
      {R"([{"prefs": {"count_rate": -2147483649}}])", "an integer must fit in 32 bits"},
      {R"([{"prefs": {"a": 1}}, {"wait": 1}, {"prefs": {"b": 2}}])",
       R"(step 2 {"prefs":{"b":2}}: "prefs" sets keys before the game starts, so it comes before every other step)"},
      {R"([{"clock": "2026-02-30 10:00"}])", "\"clock\" takes a local date and time"},
      {R"([{"clock": "tomorrow"}])", "\"clock\" takes a local date and time"},
      {R"([{}])", "step 0 {}: a step is an object with exactly one member"},
      {R"([{"wait": 1, "dump": "x"}])", "a step is an object with exactly one member"},
      {R"([{"wait": 1}, 7])", "step 1 7: a step is an object with exactly one member"},
      // Numbers and nesting no parser result could hold: one line, never an abort or a stack overflow.
      {R"([{"wait": 1e400}])", "is not valid JSON: [json.exception.out_of_range.406] number overflow parsing '1e400'"},
      {R"([{"wait": )" + std::string(300000, '[') + std::string(300000, ']') + "}]",
       "is not valid JSON: nested deeper than 64 levels"},
  };
  for (const Case& c : cases) {
    // Cut to 80 characters because the nesting case is a script of more than 600,000 characters,
    // which would fill the output of a failing test.
    SCOPED_TRACE(c.script.substr(0, 80));
    SimResult r = Run(c.script);
    // Status 2 stands for input that cannot be run, as opposed to 1 for a program that failed
    // while running.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
    EXPECT_FALSE(r.started) << "the script must be checked whole before the program starts";
  }
  // A step quoted in a message is cut short, however long it was written.
  SimResult long_step = Run(R"([{"dump": ")" + std::string(100000, 'x') + R"(", "wait": 1}])");
  // The step has two members, so it is refused for its shape, and its 100,000 characters would be
  // quoted in full without the cut. The "..." marks the cut, and the whole output stays below 1000
  // characters.
  EXPECT_EQ(long_step.status, 2);
  EXPECT_NE(long_step.errors.find("...: a step is an object with exactly one member"), std::string::npos);
  EXPECT_LT(long_step.errors.size(), 1000u) << long_step.errors.substr(0, 300);
}

TEST_F(SimTest, BadOptionsExitTwo) {
  SimResult bad_set = Run("[]", {"NoEqualsSign"});
  EXPECT_EQ(bad_set.status, 2);
  EXPECT_NE(bad_set.errors.find("--set \"NoEqualsSign\" is not a key=value assignment"), std::string::npos);

  // The script is never written, and the options go through RunWith because Run would create it.
  mixstage::SimOptions missing_script;
  missing_script.script = (dir / "absent.json").string();
  missing_script.trace = (dir / "trace.jsonl").string();
  SimResult r = RunWith(missing_script);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.errors.find("cannot read the script"), std::string::npos);

  std::ofstream(dir / "ok.json") << "[]";
  mixstage::SimOptions bad_trace;
  bad_trace.script = (dir / "ok.json").string();
  // The folders in between do not exist and are not created for the trace, so opening it fails.
  // The check of started below shows that this comes before the program runs.
  bad_trace.trace = (dir / "no/such/folder/trace.jsonl").string();
  r = RunWith(bad_trace);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.errors.find("cannot write the trace"), std::string::npos);
  EXPECT_FALSE(r.started);
}

// A frame lasts 1/60 s, and each wait is rounded up to whole frames by itself. Two waits of 0.02 s
// take 2 frames each, 4 in all, where one wait of 0.04 s would take 3.
TEST_F(SimTest, WaitsEndOnTheFirstFrameThatReachesThem) {
  struct Case {
    const char* waits;
    int frames;
  };
  // Two rows probe the tolerance: 0.0166666666667 is slightly more than 1/60 and must still take
  // one frame, not two, and 1e-7 is short enough to take none.
  const Case cases[] = {
      {"[0]", 0},     {"[1e-7]", 0},           {"[0.0166666666667]", 1}, {"[0.01]", 1},       {"[0.5]", 30},
      {"[2.5]", 150}, {"[0.1, 0.1, 0.1]", 18}, {"[0.5, 0, 0.5]", 60},    {"[0.02, 0.02]", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.waits);
    std::string script = "[";
    // Each step is followed by a comma, which is valid JSON because the dump closes the list.
    for (auto& w : Json::parse(c.waits)) script += R"({"wait": )" + w.dump() + "},";
    script += R"({"dump": "end"}])";
    SimResult r = Run(script);
    ASSERT_EQ(r.status, 0) << r.errors;
    auto dumps = r.OfType("dump");
    ASSERT_EQ(dumps.size(), 1u);
    // The frame number, the simulated time and the probe's own count must agree, so a frame that
    // passed without an update, or an update run twice, is noticed.
    EXPECT_EQ(dumps[0]["frame"], c.frames);
    EXPECT_NEAR(dumps[0]["t"].get<double>(), c.frames / 60.0, 1e-9);
    EXPECT_EQ(RootProbeFields(r)["updates"], c.frames);
  }
}

TEST_F(SimTest, DumpShowsTheTreeFlagsAndLiveFields) {
  // 0.05 s are three frames, hence the three updates expected below. The setting replaces the
  // label's initial "plain".
  SimResult r = Run(R"([{"wait": 0.05}, {"dump": "after three frames"}])", {"Test.Probe.label=from settings"});
  ASSERT_EQ(r.status, 0) << r.errors;
  auto dumps = r.OfType("dump");
  ASSERT_EQ(dumps.size(), 1u);
  const Json& d = dumps[0];
  EXPECT_EQ(d["label"], "after three frames");
  ASSERT_EQ(d["scenes"].size(), 1u);
  EXPECT_EQ(d["scenes"][0]["scene"], "Stage");
  const Json& root = d["scenes"][0]["roots"][0];
  EXPECT_EQ(root["name"], "Root");
  EXPECT_EQ(root["active"], true);
  EXPECT_EQ(root["active_in_hierarchy"], true);
  ASSERT_EQ(root["components"].size(), 1u);
  EXPECT_EQ(root["components"][0]["type"], "Test.Probe");
  EXPECT_EQ(root["components"][0]["enabled"], true);
  const Json& fields = root["components"][0]["fields"];
  EXPECT_EQ(fields["updates"], 3);
  EXPECT_EQ(fields["label"], "from settings");
  EXPECT_EQ(fields["width"], 540);

  ASSERT_EQ(root["children"].size(), 1u);
  const Json& hidden = root["children"][0];
  EXPECT_EQ(hidden["name"], "Hidden");
  EXPECT_EQ(hidden["active"], false);
  // The two flags differ in meaning: "active" is the node's own, this one also depends on its
  // parents. Here the node's own flag is enough to make both false.
  EXPECT_EQ(hidden["active_in_hierarchy"], false);
  EXPECT_EQ(hidden["components"][0]["enabled"], false);
  EXPECT_EQ(hidden["components"][0]["fields"]["updates"], 0);
  // A node without children has an empty list, not a missing member, so readers of a dump need no
  // special case.
  EXPECT_EQ(hidden["children"], Json::array());
}

TEST_F(SimTest, DumpOfAPathShowsThatSubtreeAlone) {
  SimResult r = Run(R"([{"wait": 0.05}, {"dump": {"name": "hidden part", "path": "Root/Hidden"}}])");
  ASSERT_EQ(r.status, 0) << r.errors;
  auto dumps = r.OfType("dump");
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]["label"], "hidden part");
  EXPECT_EQ(dumps[0]["path"], "Root/Hidden");
  // A path dump puts the one subtree under "node" and leaves the scene list out.
  EXPECT_FALSE(dumps[0].contains("scenes"));
  const Json& node = dumps[0]["node"];
  EXPECT_EQ(node["name"], "Hidden");
  EXPECT_EQ(node["active"], false);
  EXPECT_EQ(node["components"][0]["type"], "Test.Probe");

  // Whether a node exists is known only when the step runs, unlike the script's form, yet the
  // outcome is the same: status 2 and a message that names the step.
  SimResult missing = Run(R"([{"dump": {"name": "x", "path": "Root/Nowhere"}}])");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.errors.find(R"(step 0 {"dump":{"name":"x","path":"Root/Nowhere"}}: no node at "Root/Nowhere")"),
            std::string::npos)
      << missing.errors;
}

TEST_F(SimTest, LeadingPrefsAreInTheStoreBeforeTheProgramStarts) {
  // Several prefs steps may stand at the start, as long as no other step comes before them. The
  // value chooses the kind of write: 42 an integer, 0.25 a float, "x" a text, null a deletion, and
  // an object a text in the game's preference form.
  SimResult r = Run(R"([{"prefs": {"probe.start": 42, "ratio": 0.25, "name": "x", "gone": null}},
                        {"prefs": {"UserData": {"IsSoundOn": false, "UnlockedThumbSoundList": [{"Theme": 2}]}}},
                        {"wait": 0.05}, {"dump": "d"}])");
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(RootProbeFields(r)["pref_at_start"], 42);
  std::vector<std::string> writes;
  Json record;
  for (const Json& p : r.OfType("pref")) {
    // Written when the script's end quits the program, so it is neither on frame 0 nor part of
    // what the script set.
    if (p["key"] == "probe.updates") continue;  // the probe's own write at quit
    EXPECT_EQ(p["frame"], 0);
    writes.push_back(p["kind"].get<std::string>() + " " + p["key"].get<std::string>());
    if (p["key"] == "UserData") {
      std::string error;
      // The object is stored encoded, so it is decoded before the comparison with what the script
      // said.
      auto decoded = FromPreferenceForm(p["value"].get<std::string>(), error);
      ASSERT_TRUE(decoded) << error;
      record = *decoded;
    }
  }
  // The writes follow the script's own order of keys; sorted by name, "gone" and "name" would come
  // before "probe.start".
  EXPECT_EQ(writes, (std::vector<std::string>{"int probe.start", "float ratio", "string name", "delete gone",
                                              "string UserData"}));
  EXPECT_EQ(record, Json::parse(R"({"IsSoundOn": false, "UnlockedThumbSoundList": [{"Theme": 2}]})"));
}

// The pause does not stop the frames here: 0.1 s after it the probe has counted 6 updates, which
// is the number it stores on quitting. The wait and the dump after the quit leave no trace.
TEST_F(SimTest, PauseAndQuitAreTracedInOrderAndNothingRunsAfterQuit) {
  SimResult r =
      Run(R"([{"pause": true}, {"wait": 0.1}, {"pause": false}, {"quit": true}, {"wait": 1}, {"dump": "never"}])");
  ASSERT_EQ(r.status, 0) << r.errors;
  std::vector<std::string> seen;
  for (auto& l : r.lines) {
    // The "step" lines repeat the script, so they are left out of the order checked here; the
    // first is looked at on its own below.
    if (l["type"] == "step") continue;
    std::string what = l["type"].get<std::string>() + "@" + std::to_string(l["frame"].get<int>());
    if (l["type"] == "log") what += " " + l["text"].get<std::string>();
    if (l["type"] == "pause") what += l["paused"] == true ? " true" : " false";
    if (l["type"] == "pref") what += " " + l["key"].get<std::string>() + "=" + l["value"].dump();
    seen.push_back(what);
  }
  // The program is told before the simulator writes its record: the probe's log line precedes each
  // "pause", and its preference write precedes "quit".
  const std::vector<std::string> expected = {
      "log@0 probe paused", "pause@0 true", "log@6 probe resumed", "pause@6 false", "pref@6 probe.updates=6", "quit@6",
  };
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(r.lines.back()["type"], "quit");
  EXPECT_EQ(r.lines[0]["type"], "step");
  EXPECT_EQ(r.lines[0]["step"], "pause");
}

TEST_F(SimTest, KillFlushesTheTraceWithoutQuitHandling) {
  SimResult r = Run(R"([{"wait": 0.5}, {"kill": true}, {"wait": 1}, {"dump": "never"}])");
  ASSERT_EQ(r.status, 0) << r.errors;
  ASSERT_FALSE(r.lines.empty());
  // Neither a "quit" record nor the probe's write in OnQuit may appear, since either would mean
  // that the program was given a chance to finish.
  EXPECT_TRUE(r.OfType("quit").empty());
  EXPECT_TRUE(r.OfType("pref").empty()) << "OnQuit must not run on a kill";
  EXPECT_TRUE(r.OfType("dump").empty());
  EXPECT_EQ(r.lines.back()["type"], "step");
  EXPECT_EQ(r.lines.back()["step"], "kill");
  // 0.5 s are 30 frames, so the step that ends the run is also the last line, on frame 30.
  EXPECT_EQ(r.lines.back()["frame"], 30);
  // The log line of update 20 was written before the kill and is in the file.
  auto logs = r.OfType("log");
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0]["frame"], 20);
  // A line end as the last character shows that the final record was written whole, not cut off by
  // the kill.
  EXPECT_EQ(r.trace_text.back(), '\n');
}

TEST_F(SimTest, TheEndOfTheScriptAndAProgramQuitEndLikeQuit) {
  SimResult end_of_script = Run(R"([{"wait": 0.2}])");
  ASSERT_EQ(end_of_script.status, 0);
  ASSERT_EQ(end_of_script.OfType("quit").size(), 1u);
  EXPECT_EQ(end_of_script.lines.back()["type"], "quit");
  // 0.2 s are 12 frames, and the quit falls on the last of them without an extra frame.
  EXPECT_EQ(end_of_script.lines.back()["frame"], 12);
  // The single write is the probe's own from OnQuit, which shows that running out of steps gives
  // the program its quit handling.
  EXPECT_EQ(end_of_script.OfType("pref").size(), 1u);

  // The program asks to quit on its fifth update; the rest of the wait and the dump never run.
  SimResult program_quit = Run(R"([{"wait": 10}, {"dump": "never"}])", {"Probe.quit_at_frame=5"});
  ASSERT_EQ(program_quit.status, 0);
  ASSERT_EQ(program_quit.OfType("quit").size(), 1u);
  EXPECT_EQ(program_quit.lines.back()["type"], "quit");
  // The quit takes effect on the frame that asked for it, although 595 of the wait's 600 frames
  // were still to come.
  EXPECT_EQ(program_quit.lines.back()["frame"], 5);
  EXPECT_TRUE(program_quit.OfType("dump").empty());
}

TEST_F(SimTest, DeviceAndPointerStepsReachTheProgram) {
  using engine::Orientation;
  using engine::Reachability;
  // One run per row: the steps to take, the probe field to read afterwards and the value it must
  // hold.
  struct Case {
    const char* steps;
    const char* field;
    Json value;
  };
  // The window starts as 540 x 960, so landscape gives a width of 960 and turning back gives a
  // height of 960 again. The enumeration values are compared as integers because the probe stores
  // them so.
  const Case cases[] = {
      {R"({"net": "none"})", "reachability", int(Reachability::NotReachable)},
      {R"({"net": "wifi"})", "reachability", int(Reachability::ReachableViaLocalAreaNetwork)},
      {R"({"net": "carrier"})", "reachability", int(Reachability::ReachableViaCarrierDataNetwork)},
      {R"({"orientation": "landscape"})", "orientation", int(Orientation::Landscape)},
      {R"({"orientation": "landscape"})", "width", 960},
      {R"({"orientation": "landscape"}, {"orientation": "portrait"})", "height", 960},
      {R"({"orientation": "landscape"}, {"orientation": "portrait"})", "orientation", int(Orientation::Portrait)},
      {R"({"pointer": {"down": [100, 250.5]}})", "pressed", true},
      {R"({"pointer": {"down": [100, 250.5]}})", "pointer", Json::parse("[100.0, 250.5]")},
      {R"({"pointer": {"down": [1, 2]}}, {"pointer": {"move": [30, 40]}}, {"pointer": {"up": [31, 41]}})", "pressed",
       false},
      {R"({"pointer": {"down": [1, 2]}}, {"pointer": {"move": [30, 40]}})", "pointer", Json::parse("[30.0, 40.0]")},
      // Runs start on a fixed local date; the clock step moves it, then it runs on with real time.
      {R"({"wait": 1.5})", "clock", "2026-01-01 00:00:01"},
      {R"({"clock": "2026-05-31 23:59:30"}, {"wait": 40})", "clock", "2026-06-01 00:00:10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    // The probe copies the device's state in Update, so frames must pass between the steps and the
    // dump: 0.02 s give two. They also count for the clock rows, which is why 1.5 s still read as
    // second 1: 1.53 s are cut to whole seconds.
    SimResult r = Run(std::string("[") + c.steps + R"(, {"wait": 0}, {"wait": 0.02}, {"dump": "d"}])");
    ASSERT_EQ(r.status, 0) << r.errors;
    Json fields = RootProbeFields(r);
    EXPECT_EQ(fields[c.field], c.value) << fields.dump();
  }
}

TEST_F(SimTest, HapticPulsesArePartOfTheTrace) {
  // Six frames are run, so frame 4 is among them, and the count passes it once; a second pulse
  // would be an error.
  SimResult r = Run(R"([{"wait": 0.1}])", {"Probe.vibrate_at_frame=4"});
  ASSERT_EQ(r.status, 0) << r.errors;
  auto pulses = r.OfType("haptic");
  ASSERT_EQ(pulses.size(), 1u);
  EXPECT_EQ(pulses[0]["frame"], 4);
  EXPECT_EQ(pulses[0]["milliseconds"], 30);
  EXPECT_EQ(pulses[0]["amplitude"], 128);
}

TEST_F(SimTest, SoundsAreTracedWithTheirOutputSampleAndWrittenToTheWav) {
  std::ofstream(dir / "script.json") << R"([{"wait": 0.5}])";
  mixstage::SimOptions options;
  options.script = (dir / "script.json").string();
  options.trace = (dir / "trace.jsonl").string();
  options.data_dir = (dir / "data").string();
  // Asks for the mixed output as a file, so the position in the trace can be checked against the
  // sound itself.
  options.wav = (dir / "mix.wav").string();
  options.settings = {"Probe.play_at_frame=10"};
  SimResult r = RunWith(options);
  ASSERT_EQ(r.status, 0) << r.errors;
  auto voices = r.OfType("voice");
  ASSERT_FALSE(voices.empty());
  EXPECT_EQ(voices[0]["kind"], "start");
  EXPECT_EQ(voices[0]["clip"], "spike");
  EXPECT_EQ(voices[0]["frame"], 10);
  // Frame 10 of the simulated clock is output sample 10 x 800 at 48 kHz.
  EXPECT_EQ(voices[0]["sample"], 8000);
  std::ifstream in(options.wav, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  engine::WavData wav;
  std::string error;
  ASSERT_TRUE(engine::ParseWav(bytes, wav, error)) << error;
  EXPECT_EQ(wav.sample_rate, 48000);
  // Stays -1 when the output is silent, which then fails the comparison below.
  int64_t first_loud = -1;
  // The samples are interleaved in pairs, one for each output channel, so the loop steps by two,
  // looks at the first of each pair, and i / 2 is the position in time. The threshold of 0.1 lies
  // well below the spike's 0.5.
  for (size_t i = 0; i < wav.samples.size(); i += 2)
    if (std::abs(wav.samples[i]) > 0.1f) {
      first_loud = int64_t(i / 2);
      break;
    }
  EXPECT_EQ(first_loud, 8000);
}

// The same runs on the window test scene in place of the probe's, for the steps that point at
// nodes or take pictures.
class SimUiTest : public SimTest {
 protected:
  SimResult RunUi(const std::string& script, bool shots = false) {
    std::ofstream(dir / "script.json") << script;
    mixstage::SimOptions options;
    options.script = (dir / "script.json").string();
    options.trace = (dir / "trace.jsonl").string();
    options.data_dir = (dir / "data").string();
    // Set on request alone, because one test needs a "shot" step to fail for want of a folder.
    if (shots) options.shots = (dir / "shots").string();
    return RunWith(options, StartUiProgram);
  }
  static std::vector<std::string> Logs(const SimResult& r) {
    std::vector<std::string> out;
    for (auto& l : r.OfType("log")) out.push_back(l["text"]);
    return out;
  }
};

TEST_F(SimUiTest, TapPressesOnOneFrameAndReleasesOnTheNextOverTheNodesCentre) {
  SimResult r = RunUi(R"([{"wait": 0.1}, {"tap": "Canvas/Button"}])");
  ASSERT_EQ(r.status, 0) << r.errors;
  // Without this flag the loop would pass when no click was logged at all.
  bool clicked = false;
  for (auto& l : r.OfType("log"))
    if (l["text"] == "Test button clicked") {
      clicked = true;
      // The wait of 0.1 s ends on frame 6; the press takes the next frame and the release the one
      // after.
      EXPECT_EQ(l["frame"], 8) << "pressed on frame 7, released (and clicked) on frame 8";
    }
  EXPECT_TRUE(clicked);
}

TEST_F(SimUiTest, DragMovesFromCentreToCentreAndReleasesThere) {
  // 0.4 s are 24 frames of movement, with one frame before them for the press and one after for
  // the release.
  SimResult r = RunUi(R"([{"drag": {"from": "Canvas/Draggable", "to": "Canvas/Button", "seconds": 0.4}}])");
  ASSERT_EQ(r.status, 0) << r.errors;
  // The expected end is worked out from the button's place on the canvas: halved for the window's
  // scale, then added to the centre (270, 480). The y part is subtracted because the canvas counts
  // upwards and the window downwards.
  std::vector<std::string> logs = Logs(r);
  // The window is 540 x 960, half the 1080 x 1920 canvas.
  EXPECT_NE(std::find(logs.begin(), logs.end(),
                      "drag ended at " + std::to_string(270 + int(mixstage::kTestButtonPosition.x / 2)) + "," +
                          std::to_string(480 - int(mixstage::kTestButtonPosition.y / 2))),
            logs.end())
      << r.trace_text.substr(0, 3000);
  auto ended = r.OfType("log").back();
  // Press on frame 1, 24 moves on frames 2..25, release on frame 26.
  EXPECT_EQ(ended["frame"], 26);
}

TEST_F(SimUiTest, ShotWritesAPictureOfTheFrame) {
  // The label of the step becomes the file's name, here "start.png" in the shots folder.
  SimResult r = RunUi(R"([{"wait": 0.05}, {"shot": "start"}])", true);
  ASSERT_EQ(r.status, 0) << r.errors;
  auto shots = r.OfType("shot");
  ASSERT_EQ(shots.size(), 1u);
  std::ifstream png(dir / "shots" / "start.png", std::ios::binary);
  // Zeroed, so a missing or empty file leaves no letters to match.
  char signature[8] = {};
  png.read(signature, 8);
  // A PNG file begins with a byte that is not a letter and then "PNG", hence the comparison from
  // the second byte.
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

TEST_F(SimUiTest, UiStepsThatCannotRunExitTwoNamingTheStep) {
  struct Case {
    const char* script;
    bool shots;
    const char* message;
  };
  // The two rows with bad shot names are given a folder, so that the name is the one thing wrong
  // with them. The others go without, and the plain "a" fails for just that reason.
  for (const Case& c : {Case{R"([{"tap": "Canvas/Nowhere"}])", false, "step 0 {\"tap\":\"Canvas/Nowhere\"}: no node"},
                        Case{R"([{"shot": "a"}])", false, "needs --shots"},
                        Case{R"([{"shot": "../escape"}])", true, "a shot name must not start with '.'"},
                        Case{R"([{"shot": "a/b"}])", true, "only letters"},
                        Case{R"([{"drag": {"from": "Canvas/Button"}}])", false, "\"drag\" takes"},
                        Case{R"([{"drag": {"from": "a", "to": "b", "speed": 1}}])", false, "unknown drag member"}}) {
    SimResult r = RunUi(c.script, c.shots);
    EXPECT_EQ(r.status, 2) << c.script;
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.script << " gave: " << r.errors;
  }
}

TEST_F(SimTest, SameScriptAndSeedGiveTheSameTraceByteForByte) {
  const char* script = R"([{"wait": 0.5}, {"pause": true}, {"pause": false}, {"dump": "mid"}, {"wait": 0.5}])";
  SimResult first = Run(script, {}, 7);
  // Removed so that the second run does not start with what the first one stored, such as the
  // probe's update count.
  std::filesystem::remove_all(dir / "data");
  SimResult second = Run(script, {}, 7);
  ASSERT_EQ(first.status, 0);
  // Two empty traces would also be equal, so the comparison below means something only with this
  // check.
  EXPECT_FALSE(first.trace_text.empty());
  EXPECT_EQ(first.trace_text, second.trace_text);
  std::filesystem::remove_all(dir / "data");
  SimResult other_seed = Run(script, {}, 8);
  // One second is 60 frames, so rolls are logged on updates 20, 40 and 60 and the dump holds
  // another; a different seed shows in them.
  EXPECT_NE(first.trace_text, other_seed.trace_text) << "the seed must reach the shared random generator";
}

}  // namespace

namespace {

// A failure inside the program is told apart from bad input: status 1, the exception's text among
// the errors, and a trace that is still written out.
TEST(SimFailureTest, AProgramThatThrowsEndsWithStatusOneAndATracedException) {
  engine::Log::SetPrintToStderr(false);
  testutil::TempDir dir;
  std::ofstream(dir / "script.json") << R"([{"wait": 1}])";
  mixstage::SimOptions options;
  options.script = (dir / "script.json").string();
  options.trace = (dir / "trace.jsonl").string();
  options.data_dir = (dir / "data").string();
  std::ostringstream errors;
  auto start = [](engine::Engine& e) {
    // The throw comes after a scene exists, so the run has to end with the program half built.
    e.scenes().CreateScene("Broken");
    throw std::runtime_error("content is missing");
  };
  EXPECT_EQ(mixstage::RunSimProgram(options, start, errors), 1);
  EXPECT_NE(errors.str().find("the program failed: content is missing"), std::string::npos) << errors.str();
  std::ifstream in(options.trace);
  // Keeps the last line of the trace, since the exception must be the final record with no quit
  // after it.
  std::string line, last;
  while (std::getline(in, line)) last = line;
  Json j = Json::parse(last);
  EXPECT_EQ(j["type"], "log");
  EXPECT_EQ(j["level"], "exception");
}

}  // namespace

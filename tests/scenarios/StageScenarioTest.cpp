// Whole-program runs of the stage: real drags from the palette onto slots, checked on the trace (voices
// with their output samples, clicks, haptics, preference writes, indicator dumps) and the recorded mix.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

#include "ScenarioHarness.h"
#include "support/ContentCopy.h"

namespace {

using scenario::Json;
using scenario::Outcome;
using scenario::ScenarioTest;
namespace fs = std::filesystem;

constexpr int kCycleFrames = 288;  // 4.8 s of Theme1 at 60 frames a second
constexpr int kSampleRate = 48000;

// One pass: the frame its verses started on and the clips, with their output sample, in start order.
struct Pass {
  int64_t frame = 0;
  std::vector<std::string> clips;
  std::set<int64_t> samples;
};

std::vector<Pass> Passes(const Outcome& run) {
  std::vector<Pass> passes;
  for (const Json& v : run.OfType("voice")) {
    if (v["kind"] != "start" || v["clip"] == "audio/click") continue;
    if (passes.empty() || passes.back().frame != v["frame"]) passes.push_back({v["frame"].get<int64_t>(), {}, {}});
    passes.back().clips.push_back(v["clip"]);
    passes.back().samples.insert(v["sample"].get<int64_t>());
  }
  return passes;
}

// The first node along a path of names in a dump.
const Json* Find(const Json& dump, const std::vector<std::string>& path) {
  for (const Json& scene : dump["scenes"])
    for (const Json& root : scene["roots"]) {
      const Json* node = &root;
      if ((*node)["name"] != path[0]) continue;
      for (size_t i = 1; node && i < path.size(); ++i) {
        const Json* next = nullptr;
        for (const Json& child : (*node)["children"])
          if (child["name"] == path[i]) next = &child;
        node = next;
      }
      if (node) return node;
    }
  return nullptr;
}

// The indicator in a dump: its fill amount and its rotation about z.
std::pair<double, double> Indicator(const Json& dump) {
  const Json* node = Find(dump, {"Canvas", "Screen", "ScreenInGame", "_imgCycle"});
  if (!node) {
    ADD_FAILURE() << "no indicator in the dump " << dump["label"];
    return {-1, -1};
  }
  double fill = -1;
  for (const Json& c : (*node)["components"])
    if (c["type"] == "Image") fill = c["fields"]["fill_amount"];
  return {fill, (*node)["rotation_z"].get<double>()};
}

// The first channel of a 16-bit PCM WAV file as numbers, or nothing when the file is not one.
std::vector<int16_t> WavFirstChannel(const std::string& bytes, int& channels, int& rate) {
  std::vector<int16_t> out;
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return out;
  auto u32 = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  auto u16 = [&](size_t at) {
    uint16_t v;
    std::memcpy(&v, bytes.data() + at, 2);
    return v;
  };
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const uint32_t size = u32(at + 4);
    if (id == "fmt ") {
      channels = u16(at + 10);
      rate = static_cast<int>(u32(at + 12));
    } else if (id == "data" && channels > 0) {
      const size_t frames = std::min<size_t>(size, bytes.size() - at - 8) / (2 * channels);
      for (size_t f = 0; f < frames; ++f) {
        int16_t s;
        std::memcpy(&s, bytes.data() + at + 8 + f * 2 * channels, 2);
        out.push_back(s);
      }
      return out;
    }
    at += 8 + size + (size & 1);
  }
  return out;
}

TEST_F(ScenarioTest, TwoDropsPlayInLockStepPassAfterPass) {
  const std::string wav = (work_ / "mix.wav").string();
  // The stage alone: both ad controllers in test mode (the MREC overlay covers the palette for its first
  // seconds, the collapsible banner until it is collapsed).
  Outcome r = Sim("stage_two_drops.json",
                  "--set AdsManager.isDebug=true --set SecondaryAdsManager.isDebug=true --wav '" + wav + "'");
  ASSERT_EQ(r.status, 0) << r.errors;
  for (const Json& log : r.OfType("log")) EXPECT_NE(log["level"], "error") << log["text"];

  // One click and one light haptic per successful drop, on the frame of the drop, two seconds apart.
  std::vector<int64_t> clicks, haptics;
  for (const Json& s : r.OfType("sound"))
    if (s["kind"] == "play" && s["key"] == "click") clicks.push_back(s["frame"]);
  for (const Json& h : r.OfType("haptic")) haptics.push_back(h["frame"]);
  ASSERT_EQ(haptics.size(), 2u);
  EXPECT_EQ(clicks, haptics);
  EXPECT_EQ(haptics[1] - haptics[0], 120);

  std::vector<Pass> passes = Passes(r);
  ASSERT_EQ(passes.size(), 4u);
  // The first verse 1 second after the first drop; the newcomer (dropped mid-pass) waits for the next.
  EXPECT_NEAR(double(passes[0].frame - haptics[0]), 60.0, 1.0);
  EXPECT_EQ(passes[0].clips, std::vector<std::string>{"audio/Brown"});
  EXPECT_GT(haptics[1], passes[0].frame);
  // Verse 2 then verse 1 again: the bass plays its two verses in turn.
  const std::vector<std::string> order[] = {
      {"audio/Brown", "audio/Navi2"}, {"audio/Brown", "audio/Navi1"}, {"audio/Brown", "audio/Navi2"}};
  for (size_t i = 1; i < passes.size(); ++i) {
    SCOPED_TRACE("pass " + std::to_string(i + 1));
    std::vector<std::string> clips = passes[i].clips;
    std::sort(clips.begin(), clips.end());
    EXPECT_EQ(clips, order[i - 1]);
    EXPECT_EQ(passes[i].frame - passes[i - 1].frame, kCycleFrames + 1);
  }
  // Every performer of a pass on one output sample, the frame's first.
  for (const Pass& p : passes) {
    ASSERT_EQ(p.samples.size(), 1u) << "pass at frame " << p.frame;
    EXPECT_EQ(*p.samples.begin(), p.frame * kSampleRate / 60);
  }

  // In the recording, the music starts on that sample: silence (the click long over) up to it, sound
  // within a few milliseconds after it.
  int channels = 0, rate = 0;
  std::vector<int16_t> mix = WavFirstChannel(scenario::ReadFile(wav), channels, rate);
  ASSERT_EQ(rate, kSampleRate);
  const int64_t first = *passes[0].samples.begin();
  ASSERT_GT(int64_t(mix.size()), first + kSampleRate);
  int64_t onset = -1;
  for (int64_t i = haptics[0] * kSampleRate / 60 + kSampleRate / 10; i < first + kSampleRate / 10; ++i)
    if (mix[i] != 0) {
      onset = i;
      break;
    }
  EXPECT_GE(onset, first);
  EXPECT_LE(onset, first + kSampleRate / 200);
  EXPECT_GE(int64_t(mix.size()), passes.back().frame * kSampleRate / 60);

  // "count_rate" grows by one a pass, on the pass's frame.
  std::vector<std::pair<int64_t, int>> counts;
  for (const Json& p : r.OfType("pref"))
    if (p["key"] == "count_rate") counts.push_back({p["frame"], p["value"]});
  ASSERT_EQ(counts.size(), passes.size());
  for (size_t i = 0; i < counts.size(); ++i) {
    EXPECT_EQ(counts[i].first, passes[i].frame);
    EXPECT_EQ(counts[i].second, int(i) + 1);
  }

  // The indicator, half-way through each pass: filling without turning in verse-1 passes, emptying
  // while turning clockwise in verse-2 passes.
  auto dumps = r.OfType("dump");
  ASSERT_EQ(dumps.size(), 4u);
  for (size_t i = 0; i < dumps.size(); ++i) {
    SCOPED_TRACE(dumps[i]["label"].get<std::string>());
    const double progress = double(dumps[i]["frame"].get<int64_t>() - passes[i].frame) / kCycleFrames;
    auto [fill, rotation] = Indicator(dumps[i]);
    const bool verse1 = i % 2 == 0;
    EXPECT_NEAR(fill, verse1 ? progress : 1 - progress, 1.5 / kCycleFrames);
    EXPECT_NEAR(rotation, verse1 ? 0.0 : -360.0 * progress, 360.0 * 1.5 / kCycleFrames);
  }
}

// The longest run of zero samples in [from, to).
int64_t LongestSilence(const std::vector<int16_t>& mix, int64_t from, int64_t to) {
  int64_t run = 0, longest = 0;
  for (int64_t i = std::max<int64_t>(0, from); i < std::min<int64_t>(to, int64_t(mix.size())); ++i) {
    run = mix[i] == 0 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

// Where, in milliseconds from the eighth-note grid, the mix's onsets fall: the rises of its 1 ms energy
// envelope (of sample differences, where the transients are) folded over one eighth note counted from
// each pass's start. Returns the phase of the strongest bin, folded to [0, eighth/2]. (An eighth, not
// a beat: a band may accent the off-beats, as the night effects' zaps do, and still be on time.)
int OnsetPhaseMs(const std::vector<int16_t>& mix, const std::vector<int64_t>& pass_starts, int64_t end, double bpm) {
  const double eighth_ms = 30000.0 / bpm;  // 333.33... at 90 BPM: folded exactly, not to whole milliseconds
  const int bins = int(std::ceil(eighth_ms));
  std::vector<double> folded(size_t(bins), 0.0);
  for (size_t p = 0; p < pass_starts.size(); ++p) {
    const int64_t from = pass_starts[p], to = p + 1 < pass_starts.size() ? pass_starts[p + 1] : end;
    double last = 0;
    for (int64_t ms = 0; from + (ms + 1) * 48 <= to; ++ms) {
      double energy = 0;
      for (int64_t i = from + ms * 48; i < from + (ms + 1) * 48; ++i) {
        const double d = double(mix[i]) - double(mix[i - 1]);
        energy += d * d;
      }
      const double phase = double(ms) - eighth_ms * std::floor(double(ms) / eighth_ms);
      if (ms > 0) folded[std::min(size_t(bins - 1), size_t(phase))] += std::max(0.0, energy - last);
      last = energy;
    }
  }
  const int peak = int(std::max_element(folded.begin(), folded.end()) - folded.begin());
  return std::min(peak, int(std::lround(eighth_ms)) - peak);
}

// Seven performers of a day and a night theme: every hand-over between two full passes is filled (the
// verses' tails cover the frame between cycle end and the next start), the master limiter keeps the
// band under full scale, and the onsets fall on the beat counted from each pass's start.
TEST_F(ScenarioTest, SevenPerformersHandOverWithoutAHoleAndStayOnTheBeat) {
  const struct {
    const char* theme;
    double bpm;
  } cases[] = {{"Theme1", 100}, {"Theme2", 90}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.theme);
    const std::string wav = (work_ / "band.wav").string();
    Outcome r = Sim("stage_full_band.json",
                    "--set AdsManager.isDebug=true --set SecondaryAdsManager.isDebug=true --set Stage.Theme=" +
                        std::string(c.theme) + " --wav '" + wav + "'");
    ASSERT_EQ(r.status, 0) << r.errors;
    std::vector<int64_t> full;
    for (const Pass& p : Passes(r))
      if (p.clips.size() == 7 && p.samples.size() == 1) full.push_back(*p.samples.begin());
    ASSERT_GE(full.size(), 2u) << "fewer than two passes with all seven";
    int channels = 0, rate = 0;
    std::vector<int16_t> mix = WavFirstChannel(scenario::ReadFile(wav), channels, rate);
    const int64_t frame = kSampleRate / 60;
    ASSERT_GT(int64_t(mix.size()), full.back() + frame);
    for (size_t i = 1; i < full.size(); ++i)
      EXPECT_LE(LongestSilence(mix, full[i] - 2 * frame, full[i] + frame), 32) << "hand-over at sample " << full[i];
    int peak = 0;
    for (int64_t i = full.front(); i < int64_t(mix.size()); ++i) peak = std::max(peak, std::abs(int(mix[i])));
    EXPECT_LT(peak, 32767) << "the band reaches full scale";
    EXPECT_LE(OnsetPhaseMs(mix, full, int64_t(mix.size()), c.bpm), 3);
  }
}

// Every theme fills the stage's seven slots from its free sounds alone, as the tutorial asks: the
// palette's first seven free cells, dragged onto the seven slots, all place a performer and all seven
// play in one pass, with no advertisement asked for.
TEST_F(ScenarioTest, EveryThemeFillsItsSevenSlotsWithoutAnAdvertisement) {
  const Json catalogue = Json::parse(scenario::ReadFile(fs::path(MIXSTAGE_CONTENT) / "catalogue.json"));
  for (const char* theme : {"Theme1", "Theme2", "Theme3", "Theme4", "Theme5", "Theme6"}) {
    SCOPED_TRACE(theme);
    std::vector<int> free;
    int cell = 0;
    for (const Json& sound : catalogue["Characters"]) {
      if (sound["Theme"] != theme) continue;
      if (sound["IsLock"] == false) free.push_back(cell);
      ++cell;
    }
    ASSERT_GE(free.size(), 7u);
    Json script = Json::array({{{"wait", 0.5}}});
    for (int slot = 0; slot < 7; ++slot) {
      const std::string from =
          "Canvas/Screen/ScreenInGame/_soundUIItemList/" + std::to_string(free[size_t(slot)]) + "/Drag";
      const std::string to = "Canvas/Screen/ScreenInGame/_midiPositions/" + std::to_string(slot) + "/" +
                             std::to_string(slot) + "/FingerDrop";
      script.push_back({{"drag", {{"from", from}, {"to", to}, {"seconds", 0.3}}}});
      script.push_back({{"wait", 0.3}});
    }
    script.push_back({{"wait", 6.5}});
    script.push_back({{"quit", true}});
    const fs::path file = work_ / "seven_free.json";
    std::ofstream(file) << script.dump();
    Outcome r = Sim(
        file.string(),
        std::string("--set AdsManager.isDebug=true --set SecondaryAdsManager.isDebug=true --set Stage.Theme=") + theme);
    ASSERT_EQ(r.status, 0) << r.errors;
    int placed = 0;
    for (const Json& d : r.OfType("drag"))
      if (d["kind"] == "end" && d["placed"] == true) ++placed;
    EXPECT_EQ(placed, 7);
    bool all_seven = false;
    for (const Pass& p : Passes(r)) all_seven = all_seven || p.clips.size() == 7;
    EXPECT_TRUE(all_seven) << "no pass with all seven performers";
    for (const Json& ad : r.OfType("ad"))
      EXPECT_FALSE(ad.value("format", "") == "rewarded" &&
                   (ad.value("event", "") == "show" || ad.value("event", "") == "reward"))
          << ad.dump();
  }
}

// The stage's own trace records from the outside: preferences set before the start, the play loop
// starting with a first performer and stopping when the last leaves, passes with their verse and the
// pass counter, drags that place, and a drag cut short when its cell leaves the palette for another
// theme, after which the next drag still takes the floating icon. Voices name their channel's play.
TEST_F(ScenarioTest, LoopPassesAndDragsAreTracedWithTheirVoicesAndSpeakers) {
  // Every shipped theme fills the palette, so the content here gives Theme5 eight sounds: the two cells
  // it then leaves empty are where the pointer's drag starts.
  const fs::path built = MIXSTAGE_CONTENT, content = work_ / "content";
  testing_support::LinkTree(built, content, [](const fs::path& relative) { return relative == "catalogue.json"; });
  Json catalogue = Json::parse(scenario::ReadFile(built / "catalogue.json"));
  Json& sounds = catalogue["Characters"];
  for (int dropped = 0; dropped < 2; ++dropped)
    for (size_t i = sounds.size(); i-- > 0;)
      if (sounds[i]["Theme"] == "Theme5") {
        sounds.erase(i);
        break;
      }
  std::ofstream(content / "catalogue.json") << catalogue.dump();
  // The stage alone: both ad controllers in test mode (the MREC overlay covers the palette for its first
  // seconds, the collapsible banner until it is collapsed).
  Outcome r = Sim("stage_traced.json",
                  "--set AdsManager.isDebug=true --set SecondaryAdsManager.isDebug=true --set Content.Folder=" +
                      scenario::Quote(content));
  ASSERT_EQ(r.status, 0) << r.errors;
  for (const Json& log : r.OfType("log")) EXPECT_NE(log["level"], "error") << log["text"];

  std::vector<Json> prefs = r.OfType("pref");
  ASSERT_FALSE(prefs.empty());
  EXPECT_EQ(prefs[0]["key"], "count_rate");
  EXPECT_EQ(prefs[0]["frame"], 0);
  int64_t theme_step = -1;
  for (const Json& s : r.OfType("step"))
    if (s["step"] == "theme") theme_step = s["frame"];

  // Everything the stage recorded, in words, with the frames of the drops and passes.
  std::vector<std::string> seen;
  std::vector<int64_t> placed, loop_starts, passes;
  int64_t cut = -1;
  for (const Json& l : r.lines) {
    const std::string type = l["type"];
    if (type == "loop") {
      seen.push_back("loop " + l["kind"].get<std::string>() + " (" + l["why"].get<std::string>() + ")");
      if (l["kind"] == "start") loop_starts.push_back(l["frame"]);
    } else if (type == "pass") {
      seen.push_back("verse " + std::to_string(l["verse"].get<int>()) + " #" +
                     std::to_string(l["count_rate"].get<int>()));
      passes.push_back(l["frame"]);
    } else if (type == "drag" && l["kind"] == "start") {
      seen.push_back(std::string("drag ") + (l["held"] == true ? "held" : "refused"));
    } else if (type == "drag") {
      seen.push_back(l["cut"] == true ? "cut" : l["placed"] == true ? "placed" : "dropped");
      if (l["placed"] == true) placed.push_back(l["frame"]);
      if (l["cut"] == true) cut = l["frame"];
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"drag held", "loop start (first performer)", "placed", "verse 1 #4",
                                            "loop stop (empty)", "drag held", "cut", "drag held",
                                            "loop start (first performer)", "placed", "verse 2 #5"}));
  ASSERT_EQ(placed.size(), 2u);
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_EQ(loop_starts, placed);
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(passes[i] - placed[i], 60) << "pass " << i;
  EXPECT_EQ(cut, theme_step) << "the drag is cut on the frame its cell leaves the palette";

  // The speakers play while the loop runs and idle once it stopped, the animation running on.
  std::map<std::string, Json> animation;
  for (const Json& d : r.OfType("dump"))
    for (const Json& c : d["node"]["components"])
      if (c["type"] == "SkeletonAnimation") animation[d["label"]] = c["animation"];
  EXPECT_EQ(animation["playing"]["name"], "Play");
  EXPECT_EQ(animation["stopped"]["name"], "Idle");
  EXPECT_GT(animation["playing"]["track_time"].get<double>(), 0.0);

  // Each verse's voice carries the channel and play key of the sound play that started it.
  std::map<std::string, Json> plays;  // by play key
  for (const Json& s : r.OfType("sound"))
    if (s["kind"] == "play") plays[s["play_key"]] = s;
  int verses = 0;
  for (const Json& v : r.OfType("voice")) {
    if (v["kind"] != "start" || v["clip"] == "audio/click") continue;
    ++verses;
    ASSERT_TRUE(v.contains("play_key")) << v.dump();
    ASSERT_TRUE(plays.count(v["play_key"])) << v.dump();
    const Json& play = plays[v["play_key"]];
    EXPECT_EQ(v["channel"], play["channel"]);
    EXPECT_EQ(v["frame"], play["frame"]);
    EXPECT_EQ(v["clip"], "audio/" + play["key"].get<std::string>());
  }
  EXPECT_EQ(verses, 2);
}

TEST_F(ScenarioTest, MissingOrBrokenContentStopsTheProgramWithItsReasons) {
  namespace fs = std::filesystem;
  // A content folder with the generated folders but a catalogue naming a sound that does not exist.
  const fs::path broken = work_ / "content";
  for (const char* sub : {"audio", "art", "skeletons"}) fs::create_directories(broken / sub);
  for (const char* part : {"scenes", "prefabs"})
    testing_support::LinkEntry(fs::path(MIXSTAGE_CONTENT) / part, broken / part);
  std::ofstream(broken / "catalogue.json") << R"({"Thumbs": [], "Characters": [{"Index": 1, "Theme": "Theme1"}]})";
  // The built content, but a home scene whose camera is misspelt and that names a picture not made.
  const fs::path bad_scene = work_ / "content-bad-scene";
  fs::create_directories(bad_scene / "scenes");
  for (const char* part : {"audio", "art", "skeletons", "prefabs", "catalogue.json"})
    testing_support::LinkEntry(fs::path(MIXSTAGE_CONTENT) / part, bad_scene / part);
  testing_support::LinkFile(fs::path(MIXSTAGE_CONTENT) / "scenes" / "Loading.json",
                            bad_scene / "scenes" / "Loading.json");
  std::ofstream(bad_scene / "scenes" / "Home.json")
      << R"({"nodes": [{"name": "Main Camera", "components": {"Camrea": {}}},
                      {"name": "Canvas", "components": {"Canvas": {}, "Image": {"sprite": "art/Theme1/nothing.png"}}}]})";
  struct Case {
    std::string extra;
    std::string message;
  };
  const Case cases[] = {
      {"--set Content.Folder=" + (work_ / "nowhere").string(), "does not exist"},
      {"--set Content.Folder=" + broken.string(), "catalogue.json"},
      {"--set Content.Folder=" + bad_scene.string(),
       "scenes/Home.json: /nodes/0/components/Camrea: unknown class 'Camrea'\n"
       "scenes/Home.json: /nodes/1/components/Image/sprite: missing resource 'art/Theme1/nothing.png'"},
  };
  // Opening a theme at once reads the content before anything runs; the whole start reads it while
  // the loading scene shows, and stops there just the same.
  for (const Case& c : cases)
    for (bool from_start : {false, true}) {
      SCOPED_TRACE(c.extra + (from_start ? " from the loading scene" : " directly"));
      Outcome r = from_start ? SimFromStart("smoke.json", c.extra) : Sim("smoke.json", c.extra);
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
    }
}

}  // namespace

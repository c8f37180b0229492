// Whole-program runs of the stage: real drags from the palette onto slots, checked on the trace (voices
// with their output samples, clicks, haptics, preference writes, indicator dumps) and the recorded mix.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>

#include "ScenarioHarness.h"

namespace {

using scenario::Json;
using scenario::Outcome;
using scenario::ScenarioTest;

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
  auto u32 = [&](size_t at) { uint32_t v; std::memcpy(&v, bytes.data() + at, 4); return v; };
  auto u16 = [&](size_t at) { uint16_t v; std::memcpy(&v, bytes.data() + at, 2); return v; };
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
  Outcome r = Sim("stage_two_drops.json", "--wav '" + wav + "'");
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
  const std::vector<std::string> order[] = {{"audio/Brown", "audio/Navi2"}, {"audio/Brown", "audio/Navi1"},
                                            {"audio/Brown", "audio/Navi2"}};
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

TEST_F(ScenarioTest, MissingOrBrokenContentStopsTheProgramWithItsReasons) {
  namespace fs = std::filesystem;
  // A content folder with the generated folders but a catalogue naming a sound that does not exist.
  const fs::path broken = work_ / "content";
  for (const char* sub : {"audio", "art", "skeletons"}) fs::create_directories(broken / sub);
  std::ofstream(broken / "catalogue.json") << R"({"Thumbs": [], "Characters": [{"Index": 1, "Theme": "Theme1"}]})";
  std::ofstream(broken / "layout.json") << "{}";
  struct Case {
    std::string extra;
    std::string message;
  };
  const Case cases[] = {
      {"--set Content.Folder=" + (work_ / "nowhere").string(), "does not exist"},
      {"--set Content.Folder=" + broken.string(), "catalogue.json"},
      {"--set Content.Folder=" + broken.string(), "layout.json: missing section \"slots\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    Outcome r = Sim("smoke.json", c.extra);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
  }
}

}  // namespace

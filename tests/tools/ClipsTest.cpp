// The clips the build generated (content/audio, Ogg Vorbis), as the game decodes them: every name the
// game knows, exact cycle lengths and tails, hits where the patterns say, the level rules, bass a phone
// speaker plays, stage mixes within the master limiter's reach, and byte-identical reruns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "musicgen/Generate.h"
#include "musicgen/Levels.h"
#include "musicgen/Ogg.h"

namespace musicgen {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kTail = 3840;  // 80 ms past the cycle
// What counts as silence in a decoded clip: the codec leaves a few steps of noise where the synthesiser
// wrote zeros (-66 dBFS and below is inaudible against any other part).
constexpr int kQuiet = 16;

bool Quiet(int16_t sample) { return sample >= -kQuiet && sample <= kQuiet; }

// The game's sound names after "None" (the data contract, exact letter case).
const std::vector<std::string>& GameSounds() {
  static const std::vector<std::string> kNames = {
      "click",   "blue1",   "blue2",   "Brown",   "Green",     "Grey1",     "Grey2",     "Hat1",     "Hat2",
      "mint1",   "mint2",   "Navi1",   "Navi2",   "Orange",    "Pc1",       "Pc2",       "Pin",      "Pink1",
      "Pink2",   "Purple1", "Purple2", "Red",     "robot",     "Sun",       "sun2",      "Tree1",    "Tree2",
      "UFO",     "White",   "Yellow1", "Yellow2", "H_Blue1",   "H_Blue2",   "H_Brown",   "H_Green",  "H_Grey1",
      "H_Grey2", "H_Hat1",  "H_Hat2",  "H_Mint1", "H_Mint2",   "H_Navi0",   "H_Navi2",   "H_Orange", "H_Pc1",
      "H_Pc2",   "H_Pin",   "H_Pink1", "H_Pink2", "H_Purple1", "H_Purple2", "H_Red",     "H_Robot",  "H_Sun1",
      "H_Sun2",  "H_Tree1", "H_Tree2", "H_UFO",   "H_White1",  "H_White2",  "H_Yellow1", "H_Yellow2"};
  return kNames;
}

std::vector<std::string> Verses(bool night) {
  std::vector<std::string> names;
  for (const std::string& name : GameSounds()) {
    if (name == "click") continue;
    if ((name.rfind("H_", 0) == 0) == night) names.push_back(name);
  }
  return names;
}

std::string Performer(std::string name) {
  while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back()))) name.pop_back();
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

double Energy(const std::vector<double>& samples) {
  double sum = 0.0;
  for (double s : samples) sum += s * s;
  return sum;
}

// An eighth-order Butterworth high-pass at 300 Hz (four biquad sections), steep enough that the
// fundamentals below it do not leak into what is counted above it.
std::vector<double> HighPass300(std::vector<double> samples) {
  const double kQ[4] = {0.5098, 0.6013, 0.9000, 2.5629};
  const double w = 2.0 * 3.14159265358979 * 300.0 / 48000.0;
  for (double q : kQ) {
    const double alpha = std::sin(w) / (2.0 * q), c = std::cos(w), a0 = 1.0 + alpha;
    const double b0 = (1.0 + c) / 2.0 / a0, b1 = -(1.0 + c) / a0, b2 = b0, a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (double& s : samples) {
      const double y = b0 * s + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1, x1 = s, y2 = y1, y1 = y;
      s = y;
    }
  }
  return samples;
}

// Reads each generated clip once for the whole suite.
class ClipsTest : public ::testing::Test {
 protected:
  static const ClipSamples& Clip(const std::string& name) {
    static std::map<std::string, ClipSamples> cache;
    auto it = cache.find(name);
    if (it == cache.end()) it = cache.emplace(name, ReadClip(Path(name + ".ogg"))).first;
    return it->second;
  }
  static nlohmann::json Events(const std::string& name) {
    std::ifstream in(Path("events/" + name + ".json"));
    return nlohmann::json::parse(in);
  }
  static std::string Path(const std::string& file) { return (fs::path(MUSICGEN_AUDIO) / file).string(); }
  // RMS of one channel over [from, to) frames.
  static double Rms(const ClipSamples& wav, int64_t from, int64_t to) {
    from = std::max<int64_t>(0, from);
    to = std::min(to, wav.Frames());
    double sum = 0.0;
    for (int64_t i = from; i < to; ++i) {
      const double s = (wav.samples[2 * i] + wav.samples[2 * i + 1]) / 65536.0;
      sum += s * s;
    }
    return to > from ? std::sqrt(sum / (to - from)) : 0.0;
  }
};

TEST_F(ClipsTest, EveryGameSoundAndTheMenuMusicExistWithEvents) {
  std::vector<std::string> names = GameSounds();
  names.push_back("bgm");
  for (const std::string& name : names) {
    EXPECT_TRUE(fs::exists(Path(name + ".ogg"))) << name;
    EXPECT_FALSE(fs::exists(Path(name + ".wav"))) << name << ": only the compressed clip ships";
    EXPECT_TRUE(fs::exists(Path("events/" + name + ".json"))) << name;
  }
}

TEST_F(ClipsTest, LengthsAndFormatMatchTheFamilies) {
  // Verses: the cycle and an 80 ms tail; the click and the looping menu music have none.
  std::vector<std::pair<std::string, int64_t>> cases = {{"click", 2880}, {"bgm", 921600}};
  for (const std::string& name : Verses(false)) cases.emplace_back(name, 230400 + kTail);
  for (const std::string& name : Verses(true)) cases.emplace_back(name, 256000 + kTail);
  for (const auto& [name, frames] : cases) {
    const ClipSamples& wav = Clip(name);
    EXPECT_EQ(wav.sample_rate, 48000) << name;
    EXPECT_EQ(wav.channels, 2) << name;
    EXPECT_EQ(wav.Frames(), frames) << name;
  }
}

TEST_F(ClipsTest, VersesStartOnTheDownbeatAndEndInSilence) {
  for (bool night : {false, true}) {
    for (const std::string& name : Verses(night)) {
      const ClipSamples& wav = Clip(name);
      const size_t n = wav.samples.size();
      EXPECT_TRUE(Quiet(wav.samples[n - 1])) << name << " ends on " << wav.samples[n - 1];
      EXPECT_TRUE(Quiet(wav.samples[n - 2])) << name << " ends on " << wav.samples[n - 2];
      // A part that plays on step 0 sounds in the first 16th note: the clip is not shifted late.
      const nlohmann::json events = Events(name);
      if (events["events"][0]["step"] == 0) {
        EXPECT_GT(Rms(wav, 0, 2400), 1e-3) << name;
      }
    }
  }
}

// The stage starts each pass a frame after the cycle: a verse still sounding at its cycle's end rings
// on into the tail without a gap, and nothing new starts there.
TEST_F(ClipsTest, TailsCarryTheLastNotesPastTheCycle) {
  for (bool night : {false, true}) {
    const int64_t cycle = night ? 256000 : 230400;
    for (const std::string& name : Verses(night)) {
      const ClipSamples& wav = Clip(name);
      const nlohmann::json events = Events(name);
      EXPECT_EQ(events["frames"], cycle) << name;
      EXPECT_EQ(events["tail_frames"], kTail) << name;
      for (const auto& event : events["events"]) EXPECT_LT(event["onset"].get<double>() * 48000.0, cycle - 0.5) << name;
      if (Rms(wav, cycle - 480, cycle) < 1e-3) continue;  // nothing sounding at the end: nothing to carry on
      int64_t run = 0, longest = 0;
      for (int64_t f = cycle - 480; f < cycle + 1920; ++f) {
        run = Quiet(wav.samples[2 * f]) && Quiet(wav.samples[2 * f + 1]) ? run + 1 : 0;
        longest = std::max(longest, run);
      }
      EXPECT_LE(longest, 32) << name << ": a silent hole at the hand-over";
    }
  }
}

// A phone speaker gives little below 300 Hz: every bass and beat clip keeps its harmonics above that
// within 12 dB of its whole energy, so the part is heard there at all.
TEST_F(ClipsTest, BassAndBeatsCarryOnAPhoneSpeaker) {
  for (bool night : {false, true}) {
    for (const std::string& name : Verses(night)) {
      const std::string role = Events(name)["role"];
      if (role != "bass" && role != "beats") continue;
      const ClipSamples& wav = Clip(name);
      std::vector<double> mono(static_cast<size_t>(wav.Frames()));
      for (size_t i = 0; i < mono.size(); ++i) mono[i] = (wav.samples[2 * i] + wav.samples[2 * i + 1]) / 65536.0;
      const double whole = Energy(mono);
      const double above = Energy(HighPass300(mono));
      EXPECT_GT(10.0 * std::log10(above / whole), -12.0) << name;
    }
  }
}

TEST_F(ClipsTest, EventsLieOnTheSixteenthGridOfTheFamily) {
  for (bool night : {false, true}) {
    const double step_seconds = 60.0 / (night ? 90.0 : 100.0) / 4.0;
    for (const std::string& name : Verses(night)) {
      const nlohmann::json events = Events(name);
      ASSERT_FALSE(events["events"].empty()) << name;
      for (const auto& event : events["events"]) {
        const double steps = event["onset"].get<double>() / step_seconds;
        EXPECT_NEAR(steps, std::round(steps), 1e-6) << name;
        EXPECT_EQ(std::lround(steps), event["step"].get<int>()) << name;
        EXPECT_GT(event["length"].get<double>(), 0.0) << name;
        const std::string kind = event["kind"];
        EXPECT_TRUE(kind == "hit" || kind == "note") << name;
        if (kind == "note") {
          EXPECT_GE(event["pitch"].get<int>(), 24) << name;
          EXPECT_LE(event["pitch"].get<int>(), 108) << name;
        }
      }
    }
  }
}

// Energy jumps right after every hit the pattern places, and (in the dry day family, where no echo
// lands on the grid) does not jump on steps the pattern leaves empty: audio and event list agree.
TEST_F(ClipsTest, DrumEnergyRisesExactlyWhereThePatternHits) {
  const std::vector<std::string> drums = {"Brown", "Grey1",   "Grey2",   "Hat1",    "Hat2",   "Red",
                                          "Pin",   "H_Brown", "H_Grey1", "H_Grey2", "H_Hat1", "H_Pin"};
  for (const std::string& name : drums) {
    const ClipSamples& wav = Clip(name);
    const nlohmann::json events = Events(name);
    const bool night = name.rfind("H_", 0) == 0;
    const double step_frames = night ? 8000.0 : 7200.0;
    const double clip_rms = Rms(wav, 0, wav.Frames());
    std::vector<bool> hit(32, false);
    for (const auto& event : events["events"]) hit[event["step"].get<int>()] = true;
    const int64_t window = 960;  // 20 ms: a full period of the lowest drum, so its phase does not matter
    for (int step = 1; step < 32; ++step) {
      const int64_t onset = std::llround(step * step_frames);
      const double before = Rms(wav, onset - window, onset);
      const double after = Rms(wav, onset, onset + window);
      if (hit[step] && !hit[step - 1]) {
        EXPECT_GT(after - before, 0.1 * clip_rms) << name << " step " << step;
      } else if (!hit[step] && !night) {
        EXPECT_LT(after - before, 0.05 * clip_rms) << name << " step " << step << " sounds with no hit";
      }
    }
  }
}

// The hats and shakers are band-limited for a phone's speaker (see the 4 kHz rule of the content
// check) but stay audible as hits: every hit on the 16th grid, also one straight after another, lifts
// the clip's energy clearly above where the previous hit has decayed to.
TEST_F(ClipsTest, HatsKeepAClearOnsetOnEverySixteenth) {
  for (const std::string& name : {"Grey1", "Grey2", "H_Grey1", "H_Grey2"}) {
    const ClipSamples& wav = Clip(name);
    const double step_frames = name.rfind("H_", 0) == 0 ? 8000.0 : 7200.0;
    const nlohmann::json events = Events(name);
    std::vector<bool> hit(32, false);
    for (const auto& event : events["events"]) hit[event["step"].get<int>()] = true;
    for (int step = 1; step < 32; ++step) {
      if (!hit[step]) continue;
      const int64_t onset = std::llround(step * step_frames);
      // 25 ms after it (a brush or shaker swells in) against the 10 ms before it.
      const double rise = Rms(wav, onset, onset + 1200) / std::max(1e-9, Rms(wav, onset - 480, onset));
      EXPECT_GT(rise, 2.0) << name << " step " << step;
    }
  }
}

TEST_F(ClipsTest, LevelsFollowTheRules) {
  std::map<std::string, std::vector<double>> by_role;
  for (bool night : {false, true}) {
    for (const std::string& name : Verses(night)) {
      const Loudness loudness = MeasurePcm(Clip(name).samples);
      EXPECT_LT(loudness.peak_dbfs, -8.0) << name;
      // Near -20 dBFS: see content/music/README.md for where each role sits and why.
      EXPECT_GT(loudness.rms_dbfs, -24.5) << name;
      EXPECT_LT(loudness.rms_dbfs, -19.5) << name;
      by_role[Events(name)["role"]].push_back(loudness.rms_dbfs);
    }
  }
  auto mean = [&](const std::string& role) {
    const auto& levels = by_role.at(role);
    double sum = 0.0;
    for (double level : levels) sum += level;
    return sum / levels.size();
  };
  // Beats sit a little above the rest; pads below the other harmony parts.
  EXPECT_GT(mean("beats"), mean("harmony"));
  EXPECT_GT(mean("bass"), mean("harmony"));
  for (const char* pad : {"Green", "H_Green"}) {
    EXPECT_LT(MeasurePcm(Clip(pad).samples).rms_dbfs, mean("harmony") - 1.0) << pad;
  }
  for (const char* name : {"click", "bgm"}) EXPECT_LT(MeasurePcm(Clip(name).samples).peak_dbfs, -8.0) << name;
}

// Seven performers may sum past full scale by as much as the master limiter takes without ducking the
// band audibly (the family's mix_peak_max), never more.
TEST_F(ClipsTest, LoudestSevenPerformersOfAFamilySumWithinTheLimitersReach) {
  const double bound = LoadContent(MUSICGEN_CONTENT).levels.mix_peak_max;
  ASSERT_LE(bound, 1.5);
  for (bool night : {false, true}) {
    std::vector<std::pair<double, std::string>> levels;
    for (const std::string& name : Verses(night)) levels.emplace_back(MeasurePcm(Clip(name).samples).rms_dbfs, name);
    std::sort(levels.rbegin(), levels.rend());
    std::vector<const Pcm*> loudest;
    std::vector<std::string> performers;
    for (const auto& [level, name] : levels) {
      if (loudest.size() == 7) break;
      if (std::find(performers.begin(), performers.end(), Performer(name)) != performers.end()) continue;
      performers.push_back(Performer(name));
      loudest.push_back(&Clip(name).samples);
    }
    ASSERT_EQ(loudest.size(), 7u);
    EXPECT_LT(PeakOfSum(loudest), bound) << (night ? "night" : "day");
  }
  // A full band of all six roles, as a theme puts on the stage, stays within it too.
  const std::vector<std::vector<std::string>> bands = {
      {"Brown", "Grey1", "Navi1", "Green", "blue1", "Orange", "UFO"},
      {"Red", "Purple2", "Tree1", "Sun", "robot", "Pc2", "Pin"},
      {"H_Brown", "H_Grey1", "H_Navi0", "H_Green", "H_Blue1", "H_Orange", "H_UFO"},
      {"H_Hat1", "H_Purple1", "H_Mint2", "H_Pink1", "H_Yellow1", "H_White1", "H_Pc1"}};
  for (const auto& band : bands) {
    std::vector<const Pcm*> clips;
    for (const std::string& name : band) clips.push_back(&Clip(name).samples);
    EXPECT_LT(PeakOfSum(clips), bound) << band.front() << "'s band";
  }
}

TEST_F(ClipsTest, NoClipCarriesAnOffset) {
  for (const std::string& name : GameSounds()) {
    const ClipSamples& wav = Clip(name);
    double sum = 0.0;
    for (int16_t s : wav.samples) sum += s;
    EXPECT_LT(std::fabs(sum / wav.samples.size() / 32768.0), 1e-3) << name;
  }
}

TEST_F(ClipsTest, ARerunWritesTheSameBytes) {
  const fs::path folder = fs::temp_directory_path() / ("musicgen_rerun_" + std::to_string(::getpid()));
  Generate(LoadContent(MUSICGEN_CONTENT), folder.string());
  auto bytes = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  };
  std::vector<std::string> names = GameSounds();
  names.push_back("bgm");
  for (const std::string& name : names) {
    EXPECT_TRUE(bytes(folder / (name + ".ogg")) == bytes(Path(name + ".ogg"))) << name;
    EXPECT_EQ(bytes(folder / "events" / (name + ".json")), bytes(Path("events/" + name + ".json"))) << name;
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace musicgen

// Rendering and levels on small hand-made patterns: exact onsets, the tail fade, looping, normalising
// and the stage-mix check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "musicgen/Dsp.h"
#include "musicgen/Generate.h"
#include "musicgen/Levels.h"
#include "musicgen/Pattern.h"
#include "musicgen/Render.h"

namespace musicgen {
namespace {

class RenderTest : public ::testing::Test {
 protected:
  // Loads the two families plus `clips` (a JSON array body).
  void Load(const std::string& clips) {
    ParseContent(R"({"families": [
        {"name": "day", "bpm": 100, "key": "A minor", "scale": ["A","B","C","D","E","F","G"]},
        {"name": "night", "bpm": 90, "key": "D minor", "scale": ["D","E","F","G","A","Bb","C#"], "detune_cents": 7,
         "brightness": 0.75, "echo": {"steps": 3, "feedback": 0.4, "mix": 0.3}, "tail_ms": 80}],
        "levels": {"rms_dbfs": {"beats": -20, "melody": -20}}, "clips": [)" +
                     clips + "]}",
                 "test.json", content_);
    ValidateContent(content_);
  }
  Stereo Render(size_t index) {
    const Clip& clip = content_.clips.at(index);
    return RenderClip(clip, *content_.FindFamily(clip.family));
  }
  static int64_t FirstSound(const Stereo& audio) {
    for (int64_t i = 0; i < audio.Frames(); ++i) {
      if (audio.left[i] != 0.0f || audio.right[i] != 0.0f) return i;
    }
    return -1;
  }
  Content content_;
};

TEST_F(RenderTest, EveryInstrumentStartsOnItsGridStep) {
  const struct {
    const char* family;
    const char* instrument;
    const char* what;
  } cases[] = {{"day", "kit", "kick"},   {"day", "kit", "hat"},    {"day", "kit", "clap"},    {"night", "kit", "snare"},
               {"night", "kit", "vhat"}, {"day", "kit", "riser"},  {"day", "sub", "A1"},      {"night", "bass", "D2"},
               {"day", "pad", "C4"},     {"night", "pluck", "F4"}, {"day", "organ", "E4"},    {"day", "lead", "A4"},
               {"night", "bell", "A5"},  {"day", "whistle", "E5"}, {"night", "chime", "D6"},  {"day", "ooh", "C4"},
               {"night", "ah", "F4"},    {"day", "vocoder", "G4"}, {"night", "talkbox", "A3"}};
  std::string clips;
  for (const auto& c : cases) {
    if (!clips.empty()) clips += ",";
    clips += std::string(R"({"name": ")") + c.instrument + c.what + R"(", "family": ")" + c.family +
             R"(", "role": "melody", "tracks": [{"instrument": ")" + c.instrument + R"(", "events": [[5, 2, ")" +
             c.what + R"("]]}]})";
  }
  Load(clips);
  for (size_t i = 0; i < content_.clips.size(); ++i) {
    const Family& family = *content_.FindFamily(content_.clips[i].family);
    const Stereo audio = Render(i);
    EXPECT_EQ(audio.Frames(), family.cycle_frames + family.tail_frames) << content_.clips[i].name;
    // Waves that begin at a zero crossing are silent on their first sample or two, never earlier.
    const int64_t onset = StepFrame(family, 5);
    EXPECT_GE(FirstSound(audio), onset) << content_.clips[i].name;
    EXPECT_LE(FirstSound(audio), onset + 2) << content_.clips[i].name;
  }
}

// A note held across the cycle's end rings on through the first part of the tail as it sounded before
// (a late pass finds no hole), then fades to exact silence. Without a tail the fade ends on the cycle.
TEST_F(RenderTest, HeldNoteRingsThroughTheTailThenEndsInSilence) {
  Load(
      R"({"name": "night", "family": "night", "role": "melody", "tracks": [{"instrument": "pad", "events": [[0, 32, "D4"]]}]},
         {"name": "day", "family": "day", "role": "melody", "tracks": [{"instrument": "pad", "events": [[0, 32, "C4"]]}]})");
  for (size_t i = 0; i < 2; ++i) {
    const Family& family = *content_.FindFamily(content_.clips[i].family);
    SCOPED_TRACE(family.name);
    const Stereo audio = Render(i);
    ASSERT_EQ(audio.Frames(), family.cycle_frames + family.tail_frames);
    const int64_t last = audio.Frames() - 1;
    // The tail's last quarter is silent, for the codec's last block to settle in; it rings up to there.
    const int64_t silent = family.tail_frames / 4;
    for (int64_t f = last - silent + 1; f <= last; ++f) {
      EXPECT_EQ(audio.left[f], 0.0f) << f;
      EXPECT_EQ(audio.right[f], 0.0f) << f;
    }
    EXPECT_NE(audio.left[last - silent - 200], 0.0f);
    if (family.tail_frames == 0) continue;
    auto rms = [&](int64_t from, int64_t to) {
      double sum = 0.0;
      for (int64_t f = from; f < to; ++f) sum += audio.left[f] * audio.left[f];
      return std::sqrt(sum / double(to - from));
    };
    const int64_t cycle = family.cycle_frames, forty_ms = 1920;
    EXPECT_NEAR(rms(cycle, cycle + forty_ms) / rms(cycle - forty_ms, cycle), 1.0, 0.25);
  }
}

// The period of `audio` near `hz` over a window at `from`, in samples: the autocorrelation's peak,
// refined between lags.
double PeriodAt(const Stereo& audio, int64_t from, double hz) {
  const int window = 4096;
  const double expected = kSampleRate / hz;
  auto correlation = [&](int lag) {
    double sum = 0.0;
    for (int i = 0; i < window; ++i) sum += audio.left[from + i] * audio.left[from + i + lag];
    return sum;
  };
  int best = static_cast<int>(expected * 0.9);
  for (int lag = best; lag <= static_cast<int>(expected * 1.1); ++lag) {
    if (correlation(lag) > correlation(best)) best = lag;
  }
  const double before = correlation(best - 1), at = correlation(best), after = correlation(best + 1);
  const double bend = before - 2.0 * at + after;
  return best + (bend != 0.0 ? 0.5 * (before - after) / bend : 0.0);
}

// No held note is a test tone: the whistle and the sub bend their pitch (scoop, vibrato), the chime's
// partials beat so its decay swells and falls instead of shrinking smoothly.
TEST_F(RenderTest, HeldNotesMoveInsteadOfSoundingLikeTestTones) {
  Load(
      R"({"name": "whistle", "family": "day", "role": "melody", "tracks": [{"instrument": "whistle", "events": [[0, 16, "E5"]]}]},
         {"name": "sub", "family": "day", "role": "melody", "tracks": [{"instrument": "sub", "events": [[0, 16, "A1"]]}]},
         {"name": "chime", "family": "day", "role": "melody", "tracks": [{"instrument": "chime", "events": [[0, 16, "A5"]]}]})");
  const double hz[] = {MidiToHz(76), MidiToHz(33)};
  for (size_t i = 0; i < 2; ++i) {
    const Stereo audio = Render(i);
    double lowest = 1e9, highest = 0.0;
    for (int64_t at = 24000; at < 96000; at += 2400) {
      const double period = PeriodAt(audio, at, hz[i]);
      lowest = std::min(lowest, period);
      highest = std::max(highest, period);
    }
    EXPECT_GT(1200.0 * std::log2(highest / lowest), 10.0) << content_.clips[i].name << ": the pitch stands still";
  }
  const Stereo chime = Render(2);
  int swells = 0;
  double previous = 0.0;
  for (int64_t at = 4800; at < 96000; at += 960) {
    double sum = 0.0;
    for (int64_t f = at; f < at + 960; ++f) sum += chime.left[f] * chime.left[f];
    const double rms = std::sqrt(sum / 960.0);
    if (previous > 0.0 && rms > previous * 1.03) ++swells;
    previous = rms;
  }
  EXPECT_GE(swells, 2) << "the chime decays like a plain sine";
}

TEST_F(RenderTest, LoopingClipWrapsItsTailOntoTheStart) {
  // A bell struck on the last step rings past the end; in a loop it must continue at the start.
  Load(
      R"({"name": "loop", "family": "day", "role": "melody", "loop": true, "tracks": [{"instrument": "bell", "events": [[31, 1, "A5"]]}]},
         {"name": "once", "family": "day", "role": "melody", "tracks": [{"instrument": "bell", "events": [[31, 1, "A5"]]}]})");
  const Stereo looped = Render(0);
  const Stereo once = Render(1);
  double start_energy = 0.0;
  for (int i = 0; i < 2400; ++i) start_energy += looped.left[i] * looped.left[i];
  EXPECT_GT(start_energy, 1e-3);
  EXPECT_GE(FirstSound(once), StepFrame(*content_.FindFamily("day"), 31));
}

TEST_F(RenderTest, SameClipRendersIdentically) {
  Load(R"({"name": "noise", "family": "night", "role": "beats", "tracks": [{"instrument": "kit",
      "hits": {"hat": "XxXx XxXx XxXx XxXx XxXx XxXx XxXx XxXx", "snare": "..X. ..X. ..X. ..X. ..X. ..X. ..X. ..X."}}]})");
  const Stereo a = Render(0);
  const Stereo b = Render(0);
  EXPECT_EQ(a.left, b.left);
  EXPECT_EQ(a.right, b.right);
}

TEST(NormaliseTest, HitsTheTargetAndNeverPassesTheCeiling) {
  const struct {
    const char* name;
    double spike;  // one sample this much above a quiet sine
  } cases[] = {{"smooth sine", 0.0}, {"one spike", 50.0}};
  for (const auto& c : cases) {
    Stereo audio;
    for (int i = 0; i < 48000; ++i) {
      const float s = static_cast<float>(0.01 * std::sin(i * 0.05));
      audio.left.push_back(s);
      audio.right.push_back(s);
    }
    audio.left[1000] += static_cast<float>(c.spike * 0.01);
    Normalise(audio, -20.0, -8.5);
    const Loudness loudness = Measure(audio);
    EXPECT_LE(loudness.peak_dbfs, -8.5) << c.name;
    EXPECT_NEAR(loudness.rms_dbfs, -20.0, 0.5) << c.name;
  }
}

TEST(FamilyMixTest, FailsWhenTheLoudestClipsSumPastTheBoundAndCountsOnePerPerformer) {
  Content content;
  ParseContent(
      R"({"families": [{"name": "day", "bpm": 100}], "levels": {"rms_dbfs": {"beats": -20}, "loudest_count": 3}})",
      "levels.json", content);
  const std::string names[] = {"Brown", "Hat1", "Hat2", "Red"};
  for (const std::string& name : names) {
    Clip clip;
    clip.name = name;
    clip.family = "day";
    clip.role = "beats";
    content.clips.push_back(clip);
  }
  // Each clip a steady level with one louder frame 15 ms in, where the sum peaks.
  auto rendered = [&](const std::vector<double>& amplitudes) {
    std::vector<RenderedClip> clips;
    for (size_t i = 0; i < amplitudes.size(); ++i) {
      RenderedClip clip;
      clip.clip = &content.clips[i];
      clip.family = &content.families[0];
      clip.pcm.assign(2000, static_cast<int16_t>(amplitudes[i] * 32768));     // 1000 stereo frames
      clip.pcm[2 * 720] = static_cast<int16_t>(amplitudes[i] * 32768 * 1.1);  // a louder left sample 15 ms in
      clip.loudness = MeasurePcm(clip.pcm);
      clips.push_back(clip);
    }
    return clips;
  };
  // Hat1 and Hat2 are one performer's two verses: only the louder counts, so the loudest three are
  // Hat2, Brown and Red.
  std::vector<FamilyMix> mixes = CheckFamilyMixes(content, rendered({0.28, 0.27, 0.29, 0.28}));
  ASSERT_EQ(mixes.size(), 1u);
  EXPECT_EQ(mixes[0].loudest, (std::vector<std::string>{"Hat2", "Brown", "Red"}));
  EXPECT_NEAR(mixes[0].peak_of_sum, 1.1 * 0.85, 1e-3);
  // The bound is the designer's: a sum past full scale passes where the master limiter may take it.
  content.levels.mix_peak_max = 1.2;
  EXPECT_NO_THROW(CheckFamilyMixes(content, rendered({0.31, 0.3, 0.32, 0.31})));
  content.levels.mix_peak_max = 1.0;
  try {
    CheckFamilyMixes(content, rendered({0.31, 0.3, 0.32, 0.31}));
    FAIL() << "a sum of 1.03 must fail";
  } catch (const LevelError& error) {
    EXPECT_NE(
        std::string(error.what()).find("family 'day': the loudest 3 clips (Hat2, Brown, Red) sum to a peak of 1.0"),
        std::string::npos)
        << error.what();
    EXPECT_NE(std::string(error.what()).find("at 0.015 s (step 0)"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace musicgen

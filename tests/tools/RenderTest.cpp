// Rendering and levels on small hand-made patterns: exact onsets, the tail fade, looping, normalising
// and the stage-mix check.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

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
         "brightness": 0.75, "echo": {"steps": 3, "feedback": 0.4, "mix": 0.3}}],
        "levels": {"rms_dbfs": {"beats": -20, "melody": -20}}, "clips": [)" + clips + "]}",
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
  } cases[] = {{"day", "kit", "kick"},      {"day", "kit", "hat"},     {"day", "kit", "clap"},   {"night", "kit", "snare"},
               {"night", "kit", "vhat"},    {"day", "kit", "riser"},   {"day", "sub", "A1"},     {"night", "bass", "D2"},
               {"day", "pad", "C4"},        {"night", "pluck", "F4"},  {"day", "organ", "E4"},   {"day", "lead", "A4"},
               {"night", "bell", "A5"},     {"day", "whistle", "E5"},  {"night", "chime", "D6"}, {"day", "ooh", "C4"},
               {"night", "ah", "F4"},       {"day", "vocoder", "G4"},  {"night", "talkbox", "A3"}};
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
    EXPECT_EQ(audio.Frames(), family.cycle_frames) << content_.clips[i].name;
    // Waves that begin at a zero crossing are silent on their first sample or two, never earlier.
    const int64_t onset = StepFrame(family, 5);
    EXPECT_GE(FirstSound(audio), onset) << content_.clips[i].name;
    EXPECT_LE(FirstSound(audio), onset + 2) << content_.clips[i].name;
  }
}

TEST_F(RenderTest, TailFadesToExactSilenceAndEchoStaysInsideTheCycle) {
  Load(R"({"name": "held", "family": "night", "role": "melody", "tracks": [{"instrument": "pad", "events": [[0, 32, "D4"]]}]})");
  const Stereo audio = Render(0);
  const int64_t last = audio.Frames() - 1;
  EXPECT_EQ(audio.left[last], 0.0f);
  EXPECT_EQ(audio.right[last], 0.0f);
  EXPECT_NE(audio.left[last - 300], 0.0f);
}

TEST_F(RenderTest, LoopingClipWrapsItsTailOntoTheStart) {
  // A bell struck on the last step rings past the end; in a loop it must continue at the start.
  Load(R"({"name": "loop", "family": "day", "role": "melody", "loop": true, "tracks": [{"instrument": "bell", "events": [[31, 1, "A5"]]}]},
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

TEST(FamilyMixTest, FailsWhenTheLoudestClipsSumPastFullScaleAndCountsOnePerPerformer) {
  Content content;
  ParseContent(R"({"families": [{"name": "day", "bpm": 100}], "levels": {"rms_dbfs": {"beats": -20}, "loudest_count": 3}})",
               "levels.json", content);
  const std::string names[] = {"Brown", "Hat1", "Hat2", "Red"};
  for (const std::string& name : names) {
    Clip clip;
    clip.name = name;
    clip.family = "day";
    clip.role = "beats";
    content.clips.push_back(clip);
  }
  // Each clip a steady 0.3 of full scale: three different performers sum to 0.9, four would clip.
  auto rendered = [&](const std::vector<double>& amplitudes) {
    std::vector<RenderedClip> clips;
    for (size_t i = 0; i < amplitudes.size(); ++i) {
      RenderedClip clip;
      clip.clip = &content.clips[i];
      clip.family = &content.families[0];
      clip.pcm.assign(1000, static_cast<int16_t>(amplitudes[i] * 32768));
      clip.loudness = MeasurePcm(clip.pcm);
      clips.push_back(clip);
    }
    return clips;
  };
  // Hat1 and Hat2 are one performer's two verses: only the louder counts, so the loudest three are
  // Hat2, Brown and Red.
  std::vector<FamilyMix> mixes = CheckFamilyMixes(content, rendered({0.3, 0.29, 0.31, 0.3}));
  ASSERT_EQ(mixes.size(), 1u);
  EXPECT_EQ(mixes[0].loudest, (std::vector<std::string>{"Hat2", "Brown", "Red"}));
  EXPECT_NEAR(mixes[0].peak_of_sum, 0.91, 1e-3);
  try {
    CheckFamilyMixes(content, rendered({0.35, 0.3, 0.36, 0.35}));
    FAIL() << "a sum of 1.06 must fail";
  } catch (const LevelError& error) {
    EXPECT_NE(std::string(error.what()).find("family 'day': the loudest 3 clips (Hat2, Brown, Red)"), std::string::npos)
        << error.what();
  }
}

}  // namespace
}  // namespace musicgen

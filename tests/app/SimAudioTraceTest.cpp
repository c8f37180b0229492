// The simulator's trace of the game's audio channels: every play, cut and stop of the audio manager,
// next to the mixer voice it started.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Sim.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/TempDir.h"
#include "game/audio/AudioManager.h"

namespace {

using engine::Json;

std::shared_ptr<engine::AudioClip> Tone(const char* name, double seconds) {
  return engine::AudioClip::FromSamples(name, std::vector<float>(size_t(seconds * 48000), 0.1f), 1, 48000);
}

// Music from frame 2, a click on frame 5, a verse cut after 0.2 s on frame 10, the music stopped on frame 40.
class Player final : public engine::Component {
  MIXSTAGE_COMPONENT(Player, "Test.Player")
 protected:
  void Update() override {
    auto* manager = Framework::AudioManager::Instance();
    ++frame_;
    if (frame_ == 2) manager->PlayMusic(EMusic::bgm, 0.5f);
    if (frame_ == 5) manager->PlaySound(ESound::click, 1, 0, false, false, 0);
    if (frame_ == 10) manager->PlaySound(ESound::blue1, 1, 0, false, true, 0.2f);
    if (frame_ == 40) manager->StopMusic(EMusic::bgm);
  }

 private:
  int frame_ = 0;
};

void StartAudioProgram(engine::Engine& e) {
  e.scenes().Register("Stage", [](engine::Scene& scene) {
    auto* manager = scene.CreateRoot("AudioManager")->AddComponent<Framework::AudioManager>();
    manager->SetMusicClips({Tone("bgm", 1.0)});
    manager->SetSoundClips({Tone("click", 0.05), Tone("blue1", 1.0)});
    scene.CreateRoot("Player")->AddComponent<Player>();
  });
  e.scenes().LoadScene("Stage");
}

TEST(SimAudioTrace, EveryChannelPlayCutAndStopIsTracedWithItsVoice) {
  engine::Log::SetPrintToStderr(false);
  testutil::TempDir dir;
  std::ofstream(dir / "script.json") << R"([{"wait": 1}])";
  mixstage::SimOptions options;
  options.script = (dir / "script.json").string();
  options.trace = (dir / "trace.jsonl").string();
  options.data_dir = (dir / "data").string();
  options.device_id = "test-device";
  std::ostringstream errors;
  ASSERT_EQ(mixstage::RunSimProgram(options, StartAudioProgram, errors), 0) << errors.str();

  std::ifstream in(options.trace);
  std::vector<Json> channels, voice_starts;
  for (std::string line; std::getline(in, line);) {
    Json j = Json::parse(line);
    if (j["type"] == "sound" || j["type"] == "music") channels.push_back(j);
    if (j["type"] == "voice" && j["kind"] == "start") voice_starts.push_back(j);
  }
  auto brief = [](const Json& j) {
    return j["type"].get<std::string>() + " " + j["kind"].get<std::string>() + " " + j["key"].get<std::string>() +
           " #" + std::to_string(j["channel"].get<int>()) + " @" + std::to_string(j["frame"].get<int>());
  };
  std::vector<std::string> seen;
  for (const Json& j : channels) seen.push_back(brief(j));
  // The click frees its channel when its 0.05 s end; the verse is cut at 0.2 s and keeps its channel.
  EXPECT_EQ(seen,
            (std::vector<std::string>{"music play bgm #0 @2", "sound play click #0 @5", "sound stop click #0 @8",
                                      "sound play blue1 #0 @10", "sound cut blue1 #0 @22", "music stop bgm #0 @40"}));
  ASSERT_EQ(channels.size(), 6u);
  EXPECT_EQ(channels[0]["volume"], 0.5);
  EXPECT_EQ(channels[0]["loop"], true);
  EXPECT_EQ(channels[0]["mute"], false);
  EXPECT_TRUE(channels[1]["play_key"].is_string());
  EXPECT_NE(channels[1]["play_key"], channels[3]["play_key"]);

  // Each play's voice starts on the output sample of its frame, naming the play's channel and key.
  ASSERT_EQ(voice_starts.size(), 3u);
  EXPECT_EQ(voice_starts[1]["clip"], "click");
  EXPECT_EQ(voice_starts[1]["frame"], 5);
  EXPECT_EQ(voice_starts[1]["sample"], 5 * 800);
  const Json* plays[] = {&channels[0], &channels[1], &channels[3]};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(voice_starts[i]["clip"].get<std::string>());
    EXPECT_EQ(voice_starts[i]["channel"], (*plays[i])["channel"]);
    EXPECT_EQ(voice_starts[i]["play_key"], (*plays[i])["play_key"]);
  }
}

}  // namespace

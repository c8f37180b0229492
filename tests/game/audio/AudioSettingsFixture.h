// A home-like scene for the audio shortcuts and haptics: data manager with the user record, audio
// manager with clips made in code, vibration manager, on an engine whose data folder is temporary.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "GameAudioFixture.h"
#include "engine/audio/Audio.h"
#include "engine/audio/OfflineAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/TempDir.h"
#include "game/audio/VibrationManager.h"
#include "game/data/DataManager.h"
#include "game/data/UserData.h"

namespace audio_testing {

class AudioSettingsTest : public ::testing::Test {
 protected:
  AudioSettingsTest() {
    engine::Log::SetPrintToStderr(false);
    engine.scenes().Register("Home", [this](engine::Scene& scene) {
      engine::Node* root = scene.CreateRoot("Managers");
      data = root->AddComponent<DataManager>();
      user = root->AddChild("UserData")->AddComponent<UserData>();
      data->GameDatasList.emplace_back(user);
      audio_manager = root->AddChild("AudioManager")->AddComponent<AudioManager>();
      audio_manager->SetMusicClips({Tone("bgm", 2.0)});
      audio_manager->SetSoundClips({Tone("click", 0.1), Tone("blue1", 3.0), Tone("Brown", 3.0), Tone("Green", 3.0)});
      vibration = root->AddChild("VibrationManager")->AddComponent<Framework::VibrationManager>();
    });
    engine.scenes().LoadScene("Home");
    engine.StepSimFrame();
  }

  // Channels of the pool that are taken right now.
  template <class T>
  static int Taken(const std::vector<std::unique_ptr<AudioChannel<T>>>& pool) {
    int n = 0;
    for (const auto& channel : pool) n += channel->IsPlay ? 1 : 0;
    return n;
  }

  testutil::TempDir folder;
  engine::Engine engine{{folder.path().string(), "device-0123456789"}};
  engine::Audio audio{engine, std::make_unique<engine::OfflineAudioBackend>()};
  engine::LogCapture log;
  DataManager* data = nullptr;
  UserData* user = nullptr;
  AudioManager* audio_manager = nullptr;
  Framework::VibrationManager* vibration = nullptr;
};

}  // namespace audio_testing

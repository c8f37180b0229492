// GoogleTest fixture over the shipped stage: the world, recorders of voice starts, click plays and
// haptic pulses, and slot state in words.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/stage/StageScene.h"

namespace stage_testing {

// One voice start seen by the mixer: the clip, the output frame it starts on, and the game frame.
struct VoiceStart {
  std::string clip;
  int64_t output_frame;
  int64_t game_frame;
};

class StageTest : public ::testing::Test {
 protected:
  StageTest() {
    world.audio.mixer().on_voice_event.Subscribe(this, [this](const engine::VoiceEvent& e) {
      if (e.kind == engine::VoiceEventKind::Start) starts.push_back({e.clip, e.frame, world.engine.time().frame_count});
    });
    Framework::AudioManager::OnChannelEvent->Subscribe(this, [this](const Framework::AudioChannelEvent& e) {
      if (e.kind == Framework::AudioChannelEventKind::Play && e.key == "click") ++clicks;
    });
  }

  void SetUp() override {
    world.Open();
    ASSERT_NE(world.scene, nullptr) << ::testing::PrintToString(world.problems);
  }

  int64_t frame() { return world.engine.time().frame_count; }
  size_t pulses() { return world.engine.device().pulses().size(); }
  // Starts of one clip, in order.
  std::vector<VoiceStart> StartsOf(const std::string& clip) const {
    std::vector<VoiceStart> out;
    for (auto& s : starts)
      if (s.clip == clip) out.push_back(s);
    return out;
  }
  // "Empty", "Live", "Muted" or "Solo", from what the slot shows.
  static std::string State(MidiController* slot) {
    if (!slot->HasMidi()) return "Empty";
    if (slot->_goSoloActive->active_self()) return "Solo";
    if (slot->_goMuteActive->active_self()) return slot->_characterController->IsMuted() ? "Muted" : "MarkerOnly";
    return slot->_characterController->IsMuted() ? "SilentLive" : "Live";
  }
  std::vector<std::string> States(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(State(world.Slot(i)));
    return out;
  }
  float Height(int i) { return world.Slot(i)->_rtAnimation->anchored_position.y; }

  // Before the world: its engine's events, which write them, go with the world.
  std::vector<VoiceStart> starts;
  int clicks = 0;
  StageWorld world;
};

}  // namespace stage_testing

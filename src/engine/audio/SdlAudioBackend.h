// The sound-card back-end: opens the default device at 48 kHz stereo float through SDL and mixes in
// SDL's callback thread. Without a device it logs one line and plays silently, the mixer still
// advancing in real time (rendered on the frame-loop thread and thrown away). The output holds at
// most two device buffers (the sound server is asked for that depth too), which is also how far
// ahead of the render head commands land.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class SdlAudioBackend final : public AudioBackend {
 public:
  // `buffer_frames` is the device buffer asked for; commands are scheduled two buffers ahead.
  explicit SdlAudioBackend(int buffer_frames = 512) : buffer_frames_(buffer_frames) {}
  ~SdlAudioBackend() override { Close(); }

  // Opens the default device, or logs one warning line and goes silent.
  void Open(Mixer& mixer) override;
  void Close() override;
  // With a device: the frame rendered so far plus the latency, never earlier than the last commit.
  // Silent: the wall-clock frame since Open.
  int64_t CommitFrame(double real_time) override;
  // Silent: renders (and discards) up to the commit frame, so voices end on time.
  void AfterCommit(int64_t commit_frame) override;
  std::string_view name() const override { return device_ ? "sdl" : "silent"; }

  // True when a sound device is open.
  bool has_device() const { return device_ != 0; }
  // Frames between the render clock and where commands land.
  int latency_frames() const { return latency_frames_; }
  // Asks the PulseAudio server, through libpulse's PULSE_LATENCY_MSEC, to keep up to `frames` of our
  // output queued (whole milliseconds, rounded down), unless the environment already asks for a depth.
  static void AskSoundServerToHold(int frames);

 private:
  static void Callback(void* user, uint8_t* stream, int length);

  Mixer* mixer_ = nullptr;
  uint32_t device_ = 0;  // SDL_AudioDeviceID; 0 when silent
  bool subsystem_ = false;
  int buffer_frames_;
  int latency_frames_ = 0;
  int64_t last_commit_ = 0;
  std::chrono::steady_clock::time_point opened_at_;
  std::vector<float> scratch_;
};

}  // namespace engine

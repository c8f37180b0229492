// Internal: the render side of the mixer. It owns the playing voices' sample positions and gains,
// the commands waiting for their output frame, the limiter and the output clock. Only the thread
// that renders (the SDL callback, or the frame loop for the offline back-end) touches it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/Limiter.h"
#include "engine/audio/MixCommand.h"

namespace engine {

class MixRenderer {
 public:
  // Volume and mute changes glide to their new gain over this many frames (one mix block).
  static constexpr int kGainRampFrames = 256;
  // A stopped voice fades to silence over this many frames (5 ms).
  static constexpr int kStopRampFrames = 240;
  // Room kept for voices, so the render thread never allocates while mixing.
  static constexpr size_t kCapacity = 512;

  MixRenderer();

  // Takes a batch of commands, in the order they were committed. Starts become voices at once (they
  // wait for their start frame) and StopAt reaches its voice at once (its countdown runs in the mix);
  // the other commands wait in order for their frame.
  void Receive(std::vector<MixCommand>& batch);
  // Mixes the next `frames` output frames as interleaved stereo into `out` and advances the clock.
  void Render(float* out, int frames);
  // The output frame the next Render begins with.
  int64_t clock() const { return clock_; }
  // Clips of finished voices, handed back so the frame-loop thread frees them.
  std::vector<std::shared_ptr<const AudioClip>>& retired() { return retired_; }
  // Starts dropped because every voice was in use (the frame-loop side reports them).
  int64_t dropped() const { return dropped_; }
  size_t voice_count() const { return voices_.size(); }
  // Whether the limiter runs at the end of each Render (it does unless switched off).
  void set_limiting(bool on) { limiting_ = on; }

 private:
  struct Voice {
    uint64_t id = 0;
    std::shared_ptr<const AudioClip> clip;
    const float* data = nullptr;     // a float clip's samples, or
    const int16_t* pcm16 = nullptr;  // a 16-bit clip's
    int64_t frames = 0;
    int channels = 1;
    int64_t start_frame = 0;
    int64_t stop_frame = INT64_MAX;  // a scheduled stop's fade begins on this output frame
    int64_t cursor = -1;             // next clip frame to read; -1 until the voice has begun
    bool loop = false;
    bool stopping = false;
    bool done = false;
    float gain = 0;
    float target = 0;
    float step = 0;
    int ramp_left = 0;
  };

  void Apply(const MixCommand& command);
  Voice* FindVoice(uint64_t id);
  void GlideTo(Voice& v, float target, int frames);
  // Starts a voice's stop fade on the frame the stop was stamped with; a start still waiting for a
  // later (or the same) frame never sounds.
  void BeginStop(Voice& v, int64_t frame);
  // Mixes one voice into out[0, frames) whose first frame is output frame `at`.
  void MixVoice(Voice& v, float* out, int frames, int64_t at);
  // The same for a run that holds the voice's scheduled stop: mixed up to it, then faded from it.
  void MixAcrossStop(Voice& v, float* out, int frames, int64_t at);
  // Mixes n frames from the voice's cursor (samples `src`, float or 16-bit) into `dst`, along its ramp.
  template <class Sample>
  static void MixFrames(Voice& v, const Sample* src, float* dst, int64_t n);
  void RemoveDone();

  std::vector<Voice> voices_;
  std::vector<MixCommand> waiting_;  // Stop / SetGain / SetLoop in frame order
  size_t waiting_head_ = 0;
  std::vector<std::shared_ptr<const AudioClip>> retired_;
  Limiter limiter_;
  bool limiting_ = true;
  int64_t clock_ = 0;
  int64_t dropped_ = 0;
};

}  // namespace engine

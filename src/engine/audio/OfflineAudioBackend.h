// The offline back-end: renders in step with the simulated clock and keeps the whole session in
// memory (interleaved stereo float, 384 KB a second), so tests can look at samples and the simulator
// can write a WAV.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/Wav.h"

namespace engine {

class OfflineAudioBackend final : public AudioBackend {
 public:
  // Nothing to open: rendering happens in AfterCommit, on the frame-loop thread.
  void Open(Mixer& mixer) override { mixer_ = &mixer; }
  void Close() override { mixer_ = nullptr; }
  // round(real_time x 48000): frame n of the simulator commits at output frame 800 n.
  int64_t CommitFrame(double real_time) override;
  // Renders the session up to the commit frame.
  void AfterCommit(int64_t commit_frame) override { RenderUntil(commit_frame); }
  std::string_view name() const override { return "offline"; }

  // Renders up to (not including) output frame `frame`; nothing when it is already rendered.
  void RenderUntil(int64_t frame);
  // Frames rendered so far.
  int64_t frames() const { return static_cast<int64_t>(samples_.size() / 2); }
  // The whole session, interleaved stereo.
  std::span<const float> samples() const { return samples_; }
  // One sample of the session (channel 0 left, 1 right); 0 outside it.
  float Sample(int64_t frame, int channel) const;
  // Writes the session as a stereo 48 kHz WAV; false and *error set when the file cannot be written.
  bool WriteWav(const std::filesystem::path& path, WavFormat format, std::string& error) const;

 private:
  Mixer* mixer_ = nullptr;
  std::vector<float> samples_;
};

}  // namespace engine

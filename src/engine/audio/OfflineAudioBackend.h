// The offline back-end: renders in step with the simulated clock. It can keep the whole session in
// memory (interleaved stereo float, 384 KB a second), so tests can look at samples, and it can stream
// what it renders to a WAV file; the simulator keeps nothing and only streams, so a run of hours
// stays at the same size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/Wav.h"

namespace engine {

class WavStream;

class OfflineAudioBackend final : public AudioBackend {
 public:
  // Whether rendered audio stays in memory.
  enum class Keep { Session, Nothing };

  explicit OfflineAudioBackend(Keep keep = Keep::Session);
  ~OfflineAudioBackend() override;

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
  int64_t frames() const { return rendered_; }
  // The whole session, interleaved stereo; empty unless the session is kept.
  std::span<const float> samples() const { return samples_; }
  // One sample of the kept session (channel 0 left, 1 right); 0 outside it.
  float Sample(int64_t frame, int channel) const;
  // Writes the kept session as a stereo 48 kHz WAV; false and *error set when the file cannot be written.
  bool WriteWav(const std::filesystem::path& path, WavFormat format, std::string& error) const;

  // Streams what is rendered from now on to a stereo 48 kHz WAV file; false with `error` when it
  // cannot be created.
  bool StreamWav(const std::filesystem::path& path, WavFormat format, std::string& error);
  // Completes the streamed file; false with `error` when any of it could not be written.
  bool FinishWav(std::string& error);

 private:
  Keep keep_;
  Mixer* mixer_ = nullptr;
  int64_t rendered_ = 0;
  std::vector<float> samples_;
  std::vector<float> block_;
  std::unique_ptr<WavStream> stream_;
};

}  // namespace engine

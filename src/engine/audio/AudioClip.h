// A clip of PCM audio held in memory as interleaved frames at the mixer's rate (48 kHz), mono or
// stereo: as 16-bit samples when it was made from them (a clip file's own samples, in half the memory
// of floats; the mixer converts as it mixes), as floats otherwise. A clip opened from a file reads its
// samples when first played. Its peak and RMS are measured when first asked for.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace engine {

// The one sample rate the mixer runs at; clips at other rates are resampled to it when made.
constexpr int kAudioSampleRate = 48000;

// Loudness figures of a run of samples, for content checks (a verse that is silent, or too hot).
struct ClipStats {
  float peak = 0;  // largest absolute sample value
  float rms = 0;   // root mean square over every sample of every channel
  // The figures in dB relative to full scale; -inf for silence.
  double peak_dbfs() const;
  double rms_dbfs() const;
};

// Measures interleaved samples (any channel count); an empty span gives zeros. 16-bit samples count
// as sample / 32768, as the mixer plays them.
ClipStats MeasureSamples(std::span<const float> samples);
ClipStats MeasureSamples(std::span<const int16_t> samples);

class AudioClip {
 public:
  // Makes a clip from interleaved samples. Channels must be 1 or 2 and the rate positive; a rate
  // other than 48 kHz is resampled (linear interpolation). Non-finite samples become 0.
  // Returns null and sets *error (when given) on bad arguments.
  static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> interleaved, int channels,
                                                int sample_rate, std::string* error = nullptr);
  // The same from 16-bit samples, which the clip keeps as they are at 48 kHz (other rates are
  // resampled into floats).
  static std::shared_ptr<AudioClip> FromPcm16(std::string name, std::vector<int16_t> interleaved, int channels,
                                              int sample_rate, std::string* error = nullptr);
  // Parses a WAV file image (16-bit PCM or 32-bit float, mono or stereo); 16-bit samples are kept
  // as they are. Returns null and sets *error to a line naming the clip and the fault on a malformed
  // or unsupported file.
  static std::shared_ptr<AudioClip> FromWavBytes(std::string name, std::span<const uint8_t> bytes,
                                                 std::string* error = nullptr);
  // Reads and parses a WAV file; the clip is named `name`, or after the file's stem when it is empty.
  // Errors name the file's path.
  static std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& path, std::string* error = nullptr,
                                            std::string name = {});
  // As LoadWav, but a 16-bit file at 48 kHz (every clip of ours) is only checked now, from its header
  // and length, and its samples stay in the file until first needed (Load). Other files are read
  // whole at once.
  static std::shared_ptr<AudioClip> OpenWav(const std::filesystem::path& path, std::string* error = nullptr,
                                            std::string name = {});
  // Reads the samples of a clip opened with OpenWav, once; nothing to do for any other clip. Anything
  // that reads the samples calls it; the mixer does when a clip is played, on the frame loop's thread,
  // so the audio thread never waits for a file. Safe from any thread. A file that can no longer be
  // read leaves the clip silent, with one error line.
  void Load() const;

  // The clip's name (its resource path when loaded through the resources).
  const std::string& name() const { return name_; }
  // Number of frames (one sample per channel each).
  int64_t frames() const { return frames_; }
  // Always 48000: other rates were resampled when the clip was made.
  int sample_rate() const { return kAudioSampleRate; }
  // 1 (mono) or 2 (stereo).
  int channels() const { return channels_; }
  // frames() / 48000.
  double length_seconds() const { return static_cast<double>(frames_) / kAudioSampleRate; }
  // Interleaved samples, frames() * channels() of them: in samples() for a float clip, in pcm16()
  // for a 16-bit one (the other is empty).
  std::span<const float> samples() const { return Load(), samples_; }
  std::span<const int16_t> pcm16() const { return Load(), pcm16_; }
  bool is_pcm16() const { return !pcm16_.empty() || !file_.empty(); }
  // The sample of one channel at a frame, as the mixer plays it; 0 outside the clip.
  float Sample(int64_t frame, int channel) const;
  // Peak and RMS of the whole clip, measured on first use (the game never needs them while it
  // starts; content checks do). Safe from any thread.
  const ClipStats& stats() const;

 private:
  AudioClip(std::string name, std::vector<float> samples, std::vector<int16_t> pcm16, int channels);

  std::string name_;
  std::vector<float> samples_;
  mutable std::vector<int16_t> pcm16_;  // read by Load when the clip was opened from file_
  int channels_ = 1;
  int64_t frames_ = 0;
  std::filesystem::path file_;  // the file holding the samples until Load; empty once made in memory
  size_t data_at_ = 0;          // where in file_ they begin
  mutable std::once_flag loaded_;
  mutable std::once_flag measured_;
  mutable ClipStats stats_;
};

}  // namespace engine

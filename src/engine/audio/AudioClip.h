// A clip of PCM audio held in memory as interleaved frames at the mixer's rate (48 kHz), mono or
// stereo: as 16-bit samples when it was made from them (a clip file's own samples, or an Ogg Vorbis
// file's decoded ones, in half the memory of floats; the mixer converts as it mixes), as floats
// otherwise. A clip opened from a file reads (or decodes) its samples when first played, or ahead of
// that on a worker when asked to. Its peak and RMS are measured when first asked for.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <future>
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
  // Decodes an Ogg Vorbis image (mono or stereo) into a clip of its 16-bit samples at once. Returns
  // null and sets *error to a line naming the clip and the fault on a damaged or unsupported image.
  static std::shared_ptr<AudioClip> FromOggBytes(std::string name, std::span<const uint8_t> bytes,
                                                 std::string* error = nullptr);
  // Opens an Ogg Vorbis file: its headers, length and end are checked now, and its samples are
  // decoded when first needed (Load, or ahead of that with Prefetch) from the file's bytes, which the
  // clip keeps until then. A file at another rate than 48 kHz is decoded (and resampled) at once.
  // Errors name the file's path.
  static std::shared_ptr<AudioClip> OpenOgg(const std::filesystem::path& path, std::string* error = nullptr,
                                            std::string name = {});
  // Opens a clip file of either kind, told apart by IsOggClipFile (ClipLoader.h): OpenOgg or OpenWav.
  static std::shared_ptr<AudioClip> Open(const std::filesystem::path& path, std::string* error = nullptr,
                                         std::string name = {});
  // Reads a clip file of either kind whole, at once.
  static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& path, std::string* error = nullptr,
                                             std::string name = {});

  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;
  // Waits for a decode that Prefetch started.
  ~AudioClip();

  // Reads the samples of a clip opened with OpenWav or OpenOgg, once; nothing to do for any other
  // clip. Anything that reads the samples calls it; the mixer does at the commit of the frame that
  // plays the clip, on the frame loop's thread, so the audio thread never waits for a file or a
  // decoder. Safe from any thread; a decode already running on a worker is waited for rather than done
  // twice. A file that can no longer be read, or a stream damaged past its headers, leaves the clip
  // silent, with one error line written by the first Load that sees it.
  void Load() const;
  // Starts decoding an opened Ogg Vorbis clip on a worker thread of its own, so its first play finds
  // the samples ready; nothing to do for any other clip, or once decoded or started. Without threads
  // (a build that has none) the decode is left to Load. The worker writes no log lines.
  void Prefetch() const;
  // Whether the samples are in memory (always, but for an opened file not yet read or decoded).
  bool loaded() const;
  // Gives back the samples of a clip opened with OpenWav or OpenOgg, which the next Load reads or
  // decodes again from its file (a file gone by then leaves the clip silent, as Load says); waits for
  // a Prefetch still decoding. False, doing nothing, for a clip made in memory, one not loaded, or one
  // left silent. Frame-loop thread, and only for a clip no voice holds (Mixer::Holds).
  bool Unload() const;
  // Tells the audio system the clip is not wanted soon (a performer left the stage): it gives its
  // samples back as soon as no voice holds it, without waiting for it to be idle. A later Prefetch or
  // Load takes this back. Any thread.
  void LetGo() const { let_go_.store(true, std::memory_order_relaxed); }
  bool let_go() const { return let_go_.load(std::memory_order_relaxed); }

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
  bool is_pcm16() const { return source_ != Source::Memory || !pcm16_.empty(); }
  // The sample of one channel at a frame, as the mixer plays it; 0 outside the clip.
  float Sample(int64_t frame, int channel) const;
  // Peak and RMS of the whole clip, measured on first use (the game never needs them while it
  // starts; content checks do). Safe from any thread.
  const ClipStats& stats() const;

 private:
  // Where the samples come from: made in memory, or read from file_ by Load (a WAV file's samples
  // as they are, an Ogg Vorbis file's decoded from compressed_). Fixed once the clip is made.
  enum class Source { Memory, WavFile, OggFile };

  AudioClip(std::string name, std::vector<float> samples, std::vector<int16_t> pcm16, int channels);
  // The body of Load, run while the samples are not in memory.
  void ReadSamples() const;
  // Runs ReadSamples unless the samples are in memory; safe from any thread.
  void EnsureRead() const;

  std::string name_;
  std::vector<float> samples_;
  mutable std::vector<int16_t> pcm16_;  // filled by Load when the clip was opened from file_
  int channels_ = 1;
  int64_t frames_ = 0;
  Source source_ = Source::Memory;
  std::filesystem::path file_;               // the file the samples came from; empty when made in memory
  size_t data_at_ = 0;                       // where in a WAV file_ they begin
  mutable std::vector<uint8_t> compressed_;  // an Ogg file's image until Load has decoded it
  mutable std::string read_error_;           // why Load left the clip silent
  mutable std::atomic<bool> error_reported_{false};
  mutable std::atomic<bool> loaded_flag_{false};
  mutable std::mutex load_mutex_;  // held while the samples are read, decoded or given back
  mutable std::atomic<bool> let_go_{false};
  mutable std::once_flag measured_;
  mutable ClipStats stats_;
  mutable std::mutex prefetch_mutex_;
  mutable std::future<void> prefetch_;  // the worker's decode; waited for before the clip goes
};

}  // namespace engine

// Clip construction: validation, resampling to the mixer rate and the loudness measurement.
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "engine/audio/ClipLoader.h"
#include "engine/audio/OggVorbis.h"
#include "engine/audio/Wav.h"
#include "engine/core/Log.h"
#include "engine/core/Threads.h"
#include "engine/platform/Files.h"

namespace engine {
namespace {

// Builds audio clips from memory, WAV and Ogg Vorbis data, and reads file-backed samples when they
// are first needed. The factories refuse bad channel counts and rates and resample to the mixer's
// rate, keeping 16-bit samples where no resampling is needed. A file-backed clip starts with only
// its length and either a file offset or compressed bytes. Load and Prefetch both reach
// EnsureRead, which runs ReadSamples under a lock and publishes the result through an atomic flag.
// Unload clears that flag, so the next use reads again; a failed read leaves silence and an error
// text.
void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// Linear interpolation is enough for the occasional odd-rate asset; content is authored at 48 kHz.
std::vector<float> Resample(const std::vector<float>& in, int channels, int rate) {
  const int64_t in_frames = static_cast<int64_t>(in.size()) / channels;
  // At a mixer rate of 48000, 441 frames at 44100 become 480. Rounding adds at most half an output
  // frame, so the last source position stays below in_frames and only i1 needs clamping.
  const int64_t out_frames = std::llround(static_cast<double>(in_frames) * kAudioSampleRate / rate);
  std::vector<float> out(static_cast<size_t>(out_frames * channels));
  const double step = static_cast<double>(rate) / kAudioSampleRate;
  for (int64_t f = 0; f < out_frames; ++f) {
    double src = f * step;
    int64_t i0 = static_cast<int64_t>(src);
    // The final frame has no right neighbour, so it is blended with itself and its value is held.
    int64_t i1 = std::min(i0 + 1, in_frames - 1);
    float t = static_cast<float>(src - static_cast<double>(i0));
    for (int c = 0; c < channels; ++c) {
      float a = in[i0 * channels + c], b = in[i1 * channels + c];
      out[f * channels + c] = a + (b - a) * t;
    }
  }
  return out;
}

double ToDbfs(float value) {
  // Silence has no finite level. For comparison, 1.0 gives 0 dB and 0.5 about -6.
  if (value <= 0) return -std::numeric_limits<double>::infinity();
  return 20.0 * std::log10(static_cast<double>(value));
}

// Whether a clip can be made of these channels at this rate; else false with *error set.
bool ShapeIsSound(const std::string& name, int channels, int sample_rate, std::string* error) {
  // Must pass before the factories take a remainder by `channels`, which would divide by zero for
  // 0.
  if (channels != 1 && channels != 2) {
    SetError(error, "Audio clip '" + name + "': " + std::to_string(channels) + " channels (only mono and stereo)");
    return false;
  }
  if (sample_rate <= 0) {
    SetError(error, "Audio clip '" + name + "': bad sample rate " + std::to_string(sample_rate));
    return false;
  }
  return true;
}

// A clip of a parsed image: its 16-bit samples as they are, or its floats.
std::shared_ptr<AudioClip> ClipFromWav(std::string name, WavData wav, std::string* error) {
  // A 16-bit file without samples falls through to the float path and becomes an empty float clip.
  if (!wav.pcm16.empty())
    return AudioClip::FromPcm16(std::move(name), std::move(wav.pcm16), wav.channels, wav.sample_rate, error);
  return AudioClip::FromSamples(std::move(name), std::move(wav.samples), wav.channels, wav.sample_rate, error);
}

}  // namespace

double ClipStats::peak_dbfs() const { return ToDbfs(peak); }
double ClipStats::rms_dbfs() const { return ToDbfs(rms); }

ClipStats MeasureSamples(std::span<const int16_t> samples) {
  ClipStats stats;
  if (samples.empty()) return stats;
  // Integers sum exactly in any order, so the loop vectorises; the peak of a 16-bit sample is at most
  // 32768 (for -32768).
  int32_t peak = 0;
  // A square is at most 2^30, so 64 bits hold the sum of over 17 billion samples.
  uint64_t sum = 0;
  for (int16_t s : samples) {
    const int32_t v = s;
    // Widening to 32 bits first lets -32768 be negated without overflow.
    const int32_t magnitude = v < 0 ? -v : v;
    peak = magnitude > peak ? magnitude : peak;
    sum += uint64_t(int64_t(v) * v);
  }
  // For samples 16384 and -32768 the peak is 1.0 and the rms is sqrt((0.25 + 1) / 2), about 0.79.
  stats.peak = float(peak) / 32768.0f;
  stats.rms = static_cast<float>(std::sqrt(double(sum) / double(samples.size())) / 32768.0);
  return stats;
}

ClipStats MeasureSamples(std::span<const float> samples) {
  ClipStats stats;
  if (samples.empty()) return stats;
  // Summed in double, since a long float sum would lose small squares.
  double sum = 0;
  for (float s : samples) {
    stats.peak = std::max(stats.peak, std::fabs(s));
    sum += static_cast<double>(s) * s;
  }
  stats.rms = static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
  return stats;
}

AudioClip::AudioClip(std::string name, std::vector<float> samples, std::vector<int16_t> pcm16, int channels)
    : name_(std::move(name)), samples_(std::move(samples)), pcm16_(std::move(pcm16)), channels_(channels) {
  // The callers here fill at most one of the two vectors, so the sum is that one's size.
  // File-backed clips pass both empty and set frames_ afterwards.
  frames_ = static_cast<int64_t>(samples_.size() + pcm16_.size()) / channels_;
}

AudioClip::~AudioClip() {
  // The prefetch task uses a bare `this`, so it has to finish before the members it writes are
  // destroyed.
  std::lock_guard lock(prefetch_mutex_);
  if (prefetch_.valid()) prefetch_.wait();
}

const ClipStats& AudioClip::stats() const {
  // Runs on each call, so asking for the stats of an unloaded clip reads its samples again,
  // although the measurement itself is made once and kept.
  Load();
  std::call_once(measured_, [this] { stats_ = is_pcm16() ? MeasureSamples(pcm16_) : MeasureSamples(samples_); });
  return stats_;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> interleaved, int channels,
                                                  int sample_rate, std::string* error) {
  if (!ShapeIsSound(name, channels, sample_rate, error)) return nullptr;
  // Drops a trailing partial frame, which Resample and the frame count rely on: 7 stereo samples
  // become 6.
  interleaved.resize(interleaved.size() - interleaved.size() % channels);
  // One NaN would spread to neighbouring frames in resampling and turn the measured rms into NaN.
  for (float& s : interleaved)
    if (!std::isfinite(s)) s = 0;
  if (sample_rate != kAudioSampleRate && !interleaved.empty())
    interleaved = Resample(interleaved, channels, sample_rate);
  return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(interleaved), {}, channels));
}

std::shared_ptr<AudioClip> AudioClip::FromPcm16(std::string name, std::vector<int16_t> interleaved, int channels,
                                                int sample_rate, std::string* error) {
  // Resampling works on floats, so an off-rate clip stays in floats afterwards. A rate of zero or
  // below skips this branch and is refused by the check below.
  if (sample_rate != kAudioSampleRate && sample_rate > 0) {
    std::vector<float> floats(interleaved.size());
    for (size_t i = 0; i < interleaved.size(); ++i) floats[i] = float(interleaved[i]) / 32768.0f;
    return FromSamples(std::move(name), std::move(floats), channels, sample_rate, error);
  }
  if (!ShapeIsSound(name, channels, sample_rate, error)) return nullptr;
  interleaved.resize(interleaved.size() - interleaved.size() % channels);
  return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), {}, std::move(interleaved), channels));
}

std::shared_ptr<AudioClip> AudioClip::FromWavBytes(std::string name, std::span<const uint8_t> bytes,
                                                   std::string* error) {
  WavData wav;
  std::string why;
  if (!ParseWav(bytes, wav, why, WavSamples::Pcm16AsIs)) {
    SetError(error, "Audio clip '" + name + "': " + why);
    return nullptr;
  }
  return ClipFromWav(std::move(name), std::move(wav), error);
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& path, std::string* error, std::string name) {
  ReadStatus status = ReadStatus::Failed;
  std::string why;
  RegularFile file = RegularFile::Open(path, kLargestClip, why, {}, &status);
  if (!file.is_open()) {
    SetError(error,
             "Audio clip '" + path.string() + "': " + (status == ReadStatus::Refused ? why : "cannot open the file"));
    return nullptr;
  }
  // One read of the whole file into memory that becomes the clip's samples: a byte-by-byte stream
  // copy costs more than the parse at start-up, and a second copy of every clip doubles its cost.
  const size_t bytes = size_t(file.size());
  // Rounded up so that an odd size fits: 45 bytes need 23 elements. The true byte count is passed
  // to the parser separately.
  std::vector<int16_t> image((bytes + 1) / 2);
  if (bytes > 0 && !file.ReadAt(0, image.data(), bytes)) {
    SetError(error, "Audio clip '" + path.string() + "': cannot read the file");
    return nullptr;
  }
  WavData wav;
  why.clear();
  if (!ParseWavInPlace(std::move(image), bytes, wav, why)) {
    SetError(error, "Audio clip '" + path.string() + "': " + why);
    return nullptr;
  }
  if (name.empty()) name = path.stem().string();
  return ClipFromWav(std::move(name), std::move(wav), error);
}

std::shared_ptr<AudioClip> AudioClip::OpenWav(const std::filesystem::path& path, std::string* error, std::string name) {
  WavLayout layout;
  std::string why;
  if (!LocateWavFile(path, layout, why)) {
    SetError(error, "Audio clip '" + path.string() + "': " + why);
    return nullptr;
  }
  // Anything else than a 16-bit file at the mixer's rate is read whole.
  if (!layout.pcm16 || layout.sample_rate != kAudioSampleRate || layout.frames == 0 ||
      std::endian::native != std::endian::little)
    return LoadWav(path, error, std::move(name));
  if (name.empty()) name = path.stem().string();
  auto clip = std::shared_ptr<AudioClip>(new AudioClip(std::move(name), {}, {}, layout.channels));
  // The constructor computed 0 frames from the empty vectors; the layout supplies the real length,
  // so it is known before any sample is read.
  clip->frames_ = layout.frames;
  clip->source_ = Source::WavFile;
  clip->file_ = path;
  // ReadSamples copies bytes from this offset straight into int16_t values, which is why the test
  // above admits only 16-bit data at the mixer's rate on a little-endian machine.
  clip->data_at_ = layout.data_at;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromOggBytes(std::string name, std::span<const uint8_t> bytes,
                                                   std::string* error) {
  OggVorbisInfo info;
  std::vector<int16_t> pcm;
  std::string why;
  if (!DecodeOggVorbis(bytes, info, pcm, why)) {
    SetError(error, "Audio clip '" + name + "': " + why);
    return nullptr;
  }
  return FromPcm16(std::move(name), std::move(pcm), info.channels, info.sample_rate, error);
}

std::shared_ptr<AudioClip> AudioClip::OpenOgg(const std::filesystem::path& path, std::string* error, std::string name) {
  std::vector<uint8_t> bytes;
  std::string why;
  OggVorbisInfo info;
  if (!ReadOggClipFile(path, bytes, why) || !InspectOggVorbis(bytes, info, why)) {
    SetError(error, "Audio clip '" + path.string() + "': " + why);
    return nullptr;
  }
  if (name.empty()) name = path.stem().string();
  // Resampling changes the frame count and needs the decoded samples, so an off-rate file can't be
  // left for later.
  if (info.sample_rate != kAudioSampleRate || info.frames == 0) {  // nothing to gain from waiting
    std::vector<int16_t> pcm;
    if (!DecodeOggVorbis(bytes, info, pcm, why)) {
      SetError(error, "Audio clip '" + path.string() + "': " + why);
      return nullptr;
    }
    return FromPcm16(std::move(name), std::move(pcm), info.channels, info.sample_rate, error);
  }
  auto clip = std::shared_ptr<AudioClip>(new AudioClip(std::move(name), {}, {}, info.channels));
  clip->frames_ = info.frames;
  clip->source_ = Source::OggFile;
  clip->file_ = path;
  // Kept so the first decode needs no second file read; ReadSamples releases them.
  clip->compressed_ = std::move(bytes);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Open(const std::filesystem::path& path, std::string* error, std::string name) {
  if (IsOggClipFile(path)) return OpenOgg(path, error, std::move(name));
  return OpenWav(path, error, std::move(name));
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& path, std::string* error,
                                               std::string name) {
  if (!IsOggClipFile(path)) return LoadWav(path, error, std::move(name));
  auto clip = OpenOgg(path, error, std::move(name));
  if (!clip) return nullptr;
  // Decoding now turns a decoding failure into a null result with an error, where a clip from
  // OpenOgg would only fall silent later. EnsureRead is used instead of Load so the failure isn't
  // logged as well. For a clip already held in memory it reads nothing.
  clip->EnsureRead();
  if (!clip->read_error_.empty()) {
    SetError(error, "Audio clip '" + path.string() + "': " + clip->read_error_);
    return nullptr;
  }
  return clip;
}

// Called only from EnsureRead with load_mutex_ held, since it fills the shared sample buffer
// without locking.
void AudioClip::ReadSamples() const {
  if (source_ == Source::WavFile) {
    pcm16_.resize(size_t(frames_ * channels_));
    // Opened again as it was checked: a file swapped for a FIFO since cannot hold the frame loop.
    std::string why;
    RegularFile file = RegularFile::Open(file_, kLargestClip, why);
    if (!file.ReadAt(data_at_, pcm16_.data(), pcm16_.size() * sizeof(int16_t))) {
      std::fill(pcm16_.begin(), pcm16_.end(), int16_t(0));
      read_error_ = "can no longer be read";
    }
  } else if (source_ == Source::OggFile) {
    OggVorbisInfo info;
    std::string why;
    // Given back since it was opened: the file is read again (checked as when it was opened), and
    // its samples keep the length the clip was opened with, which voices were measured by.
    const bool again = compressed_.empty();
    if (again && !ReadOggClipFile(file_, compressed_, why)) read_error_ = "can no longer be read: " + why;
    else if (!DecodeOggVorbis(compressed_, info, pcm16_, why)) read_error_ = "cannot be decoded: " + why;
    else if (again) pcm16_.resize(size_t(frames_ * channels_), int16_t(0));
    // Silence of the full expected length keeps every frame below frames_ readable after a
    // failure.
    if (!read_error_.empty()) pcm16_.assign(size_t(frames_ * channels_), int16_t(0));
    // Swapping with a temporary frees the storage, which clear() would not. The empty vector also
    // tells the next read that the file must be opened again.
    std::vector<uint8_t>().swap(compressed_);
  }
  // Must come last: a thread that sees true through an acquire load also sees the finished samples
  // and read_error_.
  loaded_flag_.store(true, std::memory_order_release);
}

void AudioClip::EnsureRead() const {
  // The usual path once loaded, taken without a lock.
  if (loaded_flag_.load(std::memory_order_acquire)) return;
  std::lock_guard lock(load_mutex_);
  // Checked again because another thread may have finished the read while this one waited for the
  // lock. The mutex already gives the ordering, so relaxed is enough.
  if (!loaded_flag_.load(std::memory_order_relaxed)) ReadSamples();
}

bool AudioClip::Unload() const {
  // A clip built from memory has no file to read its samples back from.
  if (source_ == Source::Memory || !loaded()) return false;
  {
    // This lock is released before load_mutex_ is taken, because the prefetch task itself needs
    // load_mutex_: waiting for the task while holding that would deadlock. get() also leaves the
    // future invalid, which lets a later Prefetch start a new task.
    std::lock_guard lock(prefetch_mutex_);
    if (prefetch_.valid()) prefetch_.get();
  }
  std::lock_guard lock(load_mutex_);
  // A clip that failed to read keeps its silence, so the read is not tried again.
  if (!read_error_.empty()) return false;
  // Readers of loaded samples take no lock, so no voice may be using the clip here;
  // Audio::GiveBackIdleClips asks the mixer before it calls this.
  std::vector<int16_t>().swap(pcm16_);
  loaded_flag_.store(false, std::memory_order_release);
  let_go_.store(false, std::memory_order_relaxed);
  return true;
}

void AudioClip::Load() const {
  if (source_ == Source::Memory) return;
  // Using a clip again cancels an earlier request to let it go. Sample comes through here for each
  // value it returns, so the flag is written only when it is set.
  if (let_go_.load(std::memory_order_relaxed)) let_go_.store(false, std::memory_order_relaxed);
  EnsureRead();
  // exchange returns the old value, so the error is logged once per clip even if several threads
  // arrive together.
  if (!read_error_.empty() && !error_reported_.exchange(true))
    Log::Error("Audio clip '" + name_ + "': " + file_.string() + " " + read_error_ + "; the clip is silent");
}

void AudioClip::Prefetch() const {
  let_go_.store(false, std::memory_order_relaxed);
  // WAV clips are left to their first use, which only copies samples from the file; Ogg has to be
  // decoded.
  if (source_ != Source::OggFile || loaded()) return;
  // Without threads (the browser build) the decode is left to the first play.
  if (!ThreadsAvailable()) return;
  std::lock_guard lock(prefetch_mutex_);
  // The future stays valid after its task ends, so one task is started per load until Unload
  // collects it.
  if (prefetch_.valid()) return;
  try {
    // EnsureRead stores an error without logging it; the next Load reports it. A play that arrives
    // during the decode waits on load_mutex_ instead of decoding twice.
    prefetch_ = std::async(std::launch::async, [this] { EnsureRead(); });
  } catch (const std::system_error&) {
    // No thread to be had: the first play decodes it.
  }
}

bool AudioClip::loaded() const { return source_ == Source::Memory || loaded_flag_.load(std::memory_order_acquire); }

float AudioClip::Sample(int64_t frame, int channel) const {
  // Positions outside the clip read as silence, and return before they can trigger a load.
  if (frame < 0 || frame >= frames_ || channel < 0 || channel >= channels_) return 0;
  Load();
  // Samples are interleaved: in a stereo clip, frame 3 of channel 1 is at 3 * 2 + 1 = 7.
  const size_t at = static_cast<size_t>(frame * channels_ + channel);
  return is_pcm16() ? float(pcm16_[at]) / 32768.0f : samples_[at];
}

}  // namespace engine

// Offline rendering, 1024 frames a call, into one block that is kept, streamed, or both.
#include "engine/audio/OfflineAudioBackend.h"

#include <cmath>

#include "engine/audio/Mixer.h"
#include "engine/audio/WavStream.h"

namespace engine {
namespace {
// Pulls the mixer forward on the calling thread to a requested output frame, passing each block
// through one reused buffer to the session vector, the WAV stream, or both. RenderUntil alone
// moves the frame count, so a stream opened midway holds only what is rendered after it.
constexpr int64_t kBlock = 1024;
}

OfflineAudioBackend::OfflineAudioBackend(Keep keep) : keep_(keep), block_(2 * kBlock) {}

OfflineAudioBackend::~OfflineAudioBackend() = default;

// Rounding keeps a product that falls just short, such as 799.9999, on frame 800.
int64_t OfflineAudioBackend::CommitFrame(double real_time) { return std::llround(real_time * Mixer::kSampleRate); }

void OfflineAudioBackend::RenderUntil(int64_t frame) {
  if (!mixer_) return;
  while (rendered_ < frame) {
    // The last block is cut to fit: 2500 frames go out as 1024, 1024 and 452.
    const int64_t n = std::min(kBlock, frame - rendered_);
    const std::span<const float> block(block_.data(), static_cast<size_t>(2 * n));
    mixer_->Render(block_.data(), static_cast<int>(n));
    if (keep_ == Keep::Session) samples_.insert(samples_.end(), block.begin(), block.end());
    if (stream_) stream_->Append(block);
    rendered_ += n;
  }
}

float OfflineAudioBackend::Sample(int64_t frame, int channel) const {
  const int64_t kept = static_cast<int64_t>(samples_.size() / 2);
  if (frame < 0 || frame >= kept || channel < 0 || channel > 1) return 0;
  return samples_[static_cast<size_t>(2 * frame + channel)];
}

bool OfflineAudioBackend::WriteWav(const std::filesystem::path& path, WavFormat format, std::string& error) const {
  return WriteWavFile(path, samples_, 2, Mixer::kSampleRate, format, error);
}

bool OfflineAudioBackend::StreamWav(const std::filesystem::path& path, WavFormat format, std::string& error) {
  auto stream = std::make_unique<WavStream>();
  if (!stream->Open(path, 2, Mixer::kSampleRate, format, error)) return false;
  // Replaced only once Open has succeeded, so a failure leaves any earlier stream in place.
  stream_ = std::move(stream);
  return true;
}

bool OfflineAudioBackend::FinishWav(std::string& error) {
  // With no stream open there is nothing to complete, which counts as success.
  if (!stream_) return true;
  const bool ok = stream_->Finish(error);
  stream_.reset();
  return ok;
}

}  // namespace engine

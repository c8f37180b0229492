// Offline rendering, 1024 frames a call, straight into the session buffer.
#include "engine/audio/OfflineAudioBackend.h"

#include <cmath>

#include "engine/audio/Mixer.h"

namespace engine {

int64_t OfflineAudioBackend::CommitFrame(double real_time) { return std::llround(real_time * Mixer::kSampleRate); }

void OfflineAudioBackend::RenderUntil(int64_t frame) {
  if (!mixer_) return;
  constexpr int64_t kBlock = 1024;
  while (frames() < frame) {
    const int64_t n = std::min(kBlock, frame - frames());
    const size_t at = samples_.size();
    samples_.resize(at + static_cast<size_t>(2 * n));
    mixer_->Render(samples_.data() + at, static_cast<int>(n));
  }
}

float OfflineAudioBackend::Sample(int64_t frame, int channel) const {
  if (frame < 0 || frame >= frames() || channel < 0 || channel > 1) return 0;
  return samples_[static_cast<size_t>(2 * frame + channel)];
}

bool OfflineAudioBackend::WriteWav(const std::filesystem::path& path, WavFormat format, std::string& error) const {
  return WriteWavFile(path, samples_, 2, Mixer::kSampleRate, format, error);
}

}  // namespace engine

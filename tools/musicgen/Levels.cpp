// Level measurement and normalisation, done in double precision over the samples in order.
#include "musicgen/Levels.h"

#include <algorithm>
#include <cmath>

namespace musicgen {

namespace {

double Peak(const Stereo& audio) {
  double peak = 0.0;
  for (float s : audio.left) peak = std::max(peak, static_cast<double>(std::fabs(s)));
  for (float s : audio.right) peak = std::max(peak, static_cast<double>(std::fabs(s)));
  return peak;
}

// Pools both channels into one mean square, so a part on one side only reads about 3 dB lower than
// the same signal on both. Empty audio gives 0 rather than dividing by zero.
double Rms(const Stereo& audio) {
  double sum = 0.0;
  for (float s : audio.left) sum += static_cast<double>(s) * s;
  for (float s : audio.right) sum += static_cast<double>(s) * s;
  const double count = static_cast<double>(audio.left.size() + audio.right.size());
  return count > 0 ? std::sqrt(sum / count) : 0.0;
}

void Scale(Stereo& audio, double gain) {
  for (float& s : audio.left) s = static_cast<float>(s * gain);
  for (float& s : audio.right) s = static_cast<float>(s * gain);
}

// Linear below the knee, bending smoothly toward the ceiling above it, so transients round off
// instead of clipping.
void SoftLimit(std::vector<float>& samples, double ceiling) {
  // With a ceiling of 0.4 the knee is 0.3 and the room 0.1. A sample at 0.4 becomes 0.3 + 0.1 *
  // tanh(1), about 0.376.
  const double knee = ceiling * 0.75;
  const double room = ceiling - knee;
  for (float& s : samples) {
    const double magnitude = std::fabs(s);
    if (magnitude <= knee) continue;
    const double bent = knee + room * std::tanh((magnitude - knee) / room);
    s = static_cast<float>(s < 0 ? -bent : bent);
  }
}

}  // namespace

// The cutoff of 1e-10 is itself -200 dB, so the scale meets its floor without a jump and log10
// never sees zero.
double ToDbfs(double amplitude) { return amplitude > 1e-10 ? 20.0 * std::log10(amplitude) : -200.0; }

Loudness Measure(const Stereo& audio) { return {ToDbfs(Rms(audio)), ToDbfs(Peak(audio))}; }

Loudness MeasurePcm(const Pcm& pcm) {
  double sum = 0.0;
  int peak = 0;
  for (int16_t s : pcm) {
    sum += static_cast<double>(s) * s;
    // Widened to int before taking the absolute value, because 32768 does not fit in 16 bits.
    peak = std::max(peak, std::abs(static_cast<int>(s)));
  }
  const double rms = pcm.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(pcm.size()));
  return {ToDbfs(rms / 32768.0), ToDbfs(peak / 32768.0)};
}

void Normalise(Stereo& audio, double rms_dbfs, double ceiling_dbfs) {
  const double target = std::pow(10.0, rms_dbfs / 20.0);
  const double ceiling = std::pow(10.0, ceiling_dbfs / 20.0);
  // Limiting lowers the RMS a little, so scale and limit again until both settle.
  for (int round = 0; round < 6; ++round) {
    const double rms = Rms(audio);
    // Silence has no level to scale from; returning here leaves it untouched and avoids dividing
    // by zero.
    if (rms <= 0.0) return;
    Scale(audio, target / rms);
    if (Peak(audio) <= ceiling) return;
    SoftLimit(audio.left, ceiling);
    SoftLimit(audio.right, ceiling);
  }
  // Reached only when all six rounds needed limiting. This last scaling can only lower the level,
  // so the ceiling wins over the RMS target.
  const double peak = Peak(audio);
  if (peak > ceiling) Scale(audio, ceiling / peak);
}

Pcm Quantise(const Stereo& audio) {
  Pcm pcm(audio.left.size() * 2);
  auto to16 = [](float s) {
    const double scaled = std::round(static_cast<double>(s) * 32767.0);
    // Clamping must come before the cast, since converting an out-of-range double to int16_t is
    // undefined.
    return static_cast<int16_t>(std::clamp(scaled, -32768.0, 32767.0));
  };
  for (size_t i = 0; i < audio.left.size(); ++i) {
    pcm[2 * i] = to16(audio.left[i]);
    pcm[2 * i + 1] = to16(audio.right[i]);
  }
  return pcm;
}

double PeakOfSum(const std::vector<const Pcm*>& clips) {
  if (clips.empty()) return 0.0;
  size_t length = clips.front()->size();
  for (const Pcm* clip : clips) length = std::min(length, clip->size());
  int64_t peak = 0;
  for (size_t i = 0; i < length; ++i) {
    // Summed in 64 bits and left unclamped, so overload shows: two samples of 20000 give 40000 /
    // 32768, about 1.22.
    int64_t sum = 0;
    for (const Pcm* clip : clips) sum += (*clip)[i];
    peak = std::max(peak, sum < 0 ? -sum : sum);
  }
  return static_cast<double>(peak) / 32768.0;
}

}  // namespace musicgen

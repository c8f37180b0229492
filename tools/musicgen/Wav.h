// Reading and writing 16-bit PCM WAV files (the format the game's clips ship in).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace musicgen {

// A decoded WAV file: interleaved 16-bit samples.
struct WavData {
  int sample_rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;
  int64_t Frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

// The bytes of a 16-bit PCM WAV file holding `samples` (interleaved).
std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples, int sample_rate, int channels);

// Writes a WAV file; throws std::runtime_error naming the path when it cannot.
void WriteWav(const std::string& path, const std::vector<int16_t>& samples, int sample_rate, int channels);

// Reads a 16-bit PCM WAV file; throws std::runtime_error naming the path and the fault.
WavData ReadWav(const std::string& path);

}  // namespace musicgen

// Reading and writing RIFF/WAVE images: 16-bit PCM and 32-bit float, mono or stereo.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace engine {

enum class WavFormat { Int16, Float32 };

// The decoded contents of a WAV image, samples interleaved and scaled to [-1, 1].
struct WavData {
  int channels = 0;
  int sample_rate = 0;
  std::vector<float> samples;
};

// What a WAV image holds, read without decoding its samples.
struct WavInfo {
  int channels = 0;
  int sample_rate = 0;
  int64_t frames = 0;
};

// Checks a WAV image as ParseWav does (every fault ParseWav reports is reported alike) without
// decoding the samples: decoding never fails once the structure is sound.
bool InspectWav(std::span<const uint8_t> bytes, WavInfo& out, std::string& error);

// Parses a WAV image. On a malformed or unsupported image returns false and sets *error to one line
// saying what is wrong (never reads past the end of `bytes`).
bool ParseWav(std::span<const uint8_t> bytes, WavData& out, std::string& error);

// The 44-byte header of a WAV image whose data chunk holds `data_bytes`.
std::vector<uint8_t> WavHeader(uint32_t data_bytes, int channels, int sample_rate, WavFormat format);
// Appends interleaved samples as a data chunk's bytes; Int16 clamps to [-1, 1] and rounds.
void AppendWavSamples(std::span<const float> samples, WavFormat format, std::vector<uint8_t>& out);

// Encodes interleaved samples as a WAV image; Int16 clamps to [-1, 1] and rounds.
std::vector<uint8_t> EncodeWav(std::span<const float> samples, int channels, int sample_rate, WavFormat format);

// Writes an encoded image to a file; false and *error set when the file cannot be written.
bool WriteWavFile(const std::filesystem::path& path, std::span<const float> samples, int channels, int sample_rate,
                  WavFormat format, std::string& error);

}  // namespace engine

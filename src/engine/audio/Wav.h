// Reading and writing RIFF/WAVE images: 16-bit PCM and 32-bit float, mono or stereo.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace engine {

enum class WavFormat { Int16, Float32 };

// The decoded contents of a WAV image, samples interleaved: scaled to [-1, 1] in `samples`, or, when
// read with WavSamples::Pcm16AsIs from a 16-bit PCM image, as they are in `pcm16` (the other is empty).
struct WavData {
  int channels = 0;
  int sample_rate = 0;
  std::vector<float> samples;
  std::vector<int16_t> pcm16;
};

// How a WAV image's samples are decoded: all to floats, or 16-bit PCM kept as it is (half the memory).
enum class WavSamples { Floats, Pcm16AsIs };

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
bool ParseWav(std::span<const uint8_t> bytes, WavData& out, std::string& error, WavSamples decode = WavSamples::Floats);
// As ParseWav with WavSamples::Pcm16AsIs, from an image held in 16-bit words (its first `bytes`
// bytes): a 16-bit PCM image's samples are moved to the front of the image's own memory, which
// becomes `out.pcm16`, so a clip file is held once rather than twice while it is read.
bool ParseWavInPlace(std::vector<int16_t> image, size_t bytes, WavData& out, std::string& error);

// Where the samples of a WAV image lie, found without reading them.
struct WavLayout {
  int channels = 0;
  int sample_rate = 0;
  bool pcm16 = false;  // 16-bit PCM, else 32-bit float
  size_t data_at = 0;  // the first sample's byte in the image
  int64_t frames = 0;
};

// Checks a WAV image as ParseWav does from its first bytes (`head`) and its whole length (`total`):
// every fault ParseWav reports is reported alike. Sets `short_head` (and returns false) when the
// chunks before the samples do not all lie within `head`.
bool LocateWavSamples(std::span<const uint8_t> head, size_t total, WavLayout& out, std::string& error,
                      bool& short_head);
// The same for a file, from its first few kilobytes and its length (the whole file only when its
// chunks before the samples run longer). False with why in `error` when the file cannot be opened
// or read ("cannot open the file", "cannot read the file"), is refused (not a regular file, larger
// than kLargestClip: the refusal's reason) or is not a sound WAV image.
bool LocateWavFile(const std::filesystem::path& path, WavLayout& out, std::string& error);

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

// WAV encoding by hand: the header is small and fixed, and writing bytes explicitly keeps the files
// identical on any machine regardless of its byte order.
#include "musicgen/Wav.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace musicgen {

namespace {

// Lowest byte first, as RIFF requires: 0x01020304 is stored as 04 03 02 01.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void Put16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// Copies exactly four characters without the terminator, which is why "fmt " carries a trailing
// space.
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// The caller must have checked that four bytes exist at `at`. Each byte is widened to unsigned
// before shifting, so a top byte of 0x80 or more can't shift into the sign bit of an int.
uint32_t Get32(const std::vector<uint8_t>& in, size_t at) {
  return static_cast<uint32_t>(in[at]) | static_cast<uint32_t>(in[at + 1]) << 8 | static_cast<uint32_t>(in[at + 2]) << 16 |
         static_cast<uint32_t>(in[at + 3]) << 24;
}

uint16_t Get16(const std::vector<uint8_t>& in, size_t at) {
  return static_cast<uint16_t>(in[at] | in[at + 1] << 8);
}

}  // namespace

// Sizes are 32-bit fields, so the sample data plus 36 must fit in one. Four samples give 8 data
// bytes, a RIFF size of 44 and a 52-byte file.
std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples, int sample_rate, int channels) {
  const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + data_bytes);
  PutTag(out, "RIFF");
  Put32(out, 36 + data_bytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, static_cast<uint16_t>(channels));
  Put32(out, static_cast<uint32_t>(sample_rate));
  Put32(out, static_cast<uint32_t>(sample_rate * channels * 2));
  Put16(out, static_cast<uint16_t>(channels * 2));
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, data_bytes);
  // The cast keeps the two's complement bits, so -2 is written as FE FF.
  for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
  return out;
}

void WriteWav(const std::string& path, const std::vector<int16_t>& samples, int sample_rate, int channels) {
  const std::vector<uint8_t> bytes = EncodeWav(samples, sample_rate, channels);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error(path + ": cannot be written");
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error(path + ": write failed");
}

WavData ReadWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The length test comes first so both tag comparisons stay in bounds. The RIFF size in bytes 4
  // to 7 is not consulted; the real file length sets the limits.
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    throw std::runtime_error(path + ": not a WAV file");
  }
  WavData wav;
  bool have_format = false;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint32_t size = Get32(bytes, at + 4);
    const size_t body = at + 8;
    // Every read inside a chunk relies on this bound.
    if (body + size > bytes.size()) throw std::runtime_error(path + ": a chunk runs past the end of the file");
    if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0) {
      // The size test must stay first: it guarantees the 16 bytes that the two field reads reach
      // into.
      if (size < 16 || Get16(bytes, body) != 1 || Get16(bytes, body + 14) != 16) {
        throw std::runtime_error(path + ": only 16-bit PCM is supported");
      }
      wav.channels = Get16(bytes, body + 2);
      wav.sample_rate = static_cast<int>(Get32(bytes, body + 4));
      have_format = true;
    } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
      if (!have_format) throw std::runtime_error(path + ": data comes before the format");
      // An odd size drops its last byte: 5 bytes give 2 samples.
      wav.samples.resize(size / 2);
      for (size_t i = 0; i < wav.samples.size(); ++i) wav.samples[i] = static_cast<int16_t>(Get16(bytes, body + 2 * i));
      return wav;
    }
    // Chunks are padded to even length, so a 5-byte chunk advances 6 bytes past its header.
    // Unknown chunks are skipped the same way.
    at = body + size + (size & 1);
  }
  throw std::runtime_error(path + ": no audio data");
}

}  // namespace musicgen

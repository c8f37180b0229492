// RIFF/WAVE parsing is done by hand so every fault gets its own message and nothing reads past the end.
#include "engine/audio/Wav.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>

#include "engine/platform/Files.h"

namespace engine {
namespace {

// These three tags decide how the samples are decoded; the extensible one is only a wrapper, which
// ParseFormat replaces with the tag found inside it.
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Builds the value byte by byte, low byte first, so neither the host's byte order nor the
// pointer's alignment matters. There is no bounds check here: callers make sure the bytes exist.
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
bool IsTag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// Low byte first on any host: 0x1234 goes out as 0x34, 0x12.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

struct Format {
  uint16_t tag = 0;
  int channels = 0;
  int sample_rate = 0;
  int block_align = 0;
  int bits = 0;
};

// Only extracts the fields; CheckFormat judges them afterwards. `p` must have `size` readable
// bytes, which FindData has established before the call. The byte rate at offset 8 is skipped, as
// nothing here depends on it.
bool ParseFormat(const uint8_t* p, uint32_t size, Format& f, std::string& error) {
  if (size < 16) {
    error = "the fmt chunk is too short (" + std::to_string(size) + " bytes)";
    return false;
  }
  f.tag = Read16(p);
  f.channels = Read16(p + 2);
  // A rate of 2^31 or more turns negative in this cast and is then rejected by CheckFormat's lower
  // bound.
  f.sample_rate = static_cast<int>(Read32(p + 4));
  f.block_align = Read16(p + 12);
  f.bits = Read16(p + 14);
  if (f.tag == kFormatExtensible) {
    // The sub-format GUID occupies bytes 24 to 39, hence the minimum of 40.
    if (size < 40) {
      error = "the extensible fmt chunk is too short (" + std::to_string(size) + " bytes)";
      return false;
    }
    f.tag = Read16(p + 24);  // the first two bytes of the sub-format GUID are the plain format tag
  }
  return true;
}

// Once this passes, samples are 2 or 4 bytes wide and channels are 1 or 2, so the later divisions
// by either cannot be by zero.
bool CheckFormat(const Format& f, std::string& error) {
  if (f.tag == kFormatPcm && f.bits != 16) {
    error = "unsupported format: " + std::to_string(f.bits) + "-bit PCM (only 16-bit PCM and 32-bit float are read)";
    return false;
  }
  if (f.tag == kFormatFloat && f.bits != 32) {
    error = "unsupported format: " + std::to_string(f.bits) + "-bit float (only 16-bit PCM and 32-bit float are read)";
    return false;
  }
  if (f.tag != kFormatPcm && f.tag != kFormatFloat) {
    error = "unsupported format tag " + std::to_string(f.tag) + " (only 16-bit PCM and 32-bit float are read)";
    return false;
  }
  if (f.channels != 1 && f.channels != 2) {
    error = "unsupported channel count " + std::to_string(f.channels) + " (only mono and stereo)";
    return false;
  }
  if (f.sample_rate <= 0 || f.sample_rate > 768000) {
    error = "bad sample rate " + std::to_string(f.sample_rate);
    return false;
  }
  // 16-bit stereo must give 2 * 16 / 8 = 4. Decoding steps through the samples by their width
  // alone, so a frame with extra padding would be misread.
  if (f.block_align != f.channels * f.bits / 8) {
    error = "block align " + std::to_string(f.block_align) + " does not match " + std::to_string(f.channels) +
            " channels of " + std::to_string(f.bits) + " bits";
    return false;
  }
  return true;
}

// Expects a format that passed CheckFormat and `size` readable bytes at `p`. A float image fills
// `samples` even when Pcm16AsIs is asked for, since that choice concerns 16-bit PCM alone.
void Decode(const uint8_t* p, uint32_t size, const Format& f, WavSamples decode, WavData& wav) {
  size_t count = size / (f.bits / 8);
  // Ten bytes of 16-bit stereo hold 5 samples; 5 % 2 = 1 is taken off, leaving 4 samples, or two
  // whole frames.
  count -= count % f.channels;  // a trailing partial frame is dropped
  if (f.tag == kFormatPcm && decode == WavSamples::Pcm16AsIs) {
    wav.pcm16.resize(count);
    for (size_t i = 0; i < count; ++i) wav.pcm16[i] = static_cast<int16_t>(Read16(p + 2 * i));
    return;
  }
  std::vector<float>& out = wav.samples;
  out.resize(count);
  for (size_t i = 0; i < count; ++i) {
    if (f.tag == kFormatPcm) {
      // The cast restores the sign before scaling: 0x8000 becomes -32768 and so exactly -1, while
      // 32767 ends just below 1.
      out[i] = static_cast<int16_t>(Read16(p + 2 * i)) / 32768.0f;
    } else {
      uint32_t bits = Read32(p + 4 * i);
      float v;
      std::memcpy(&v, &bits, 4);
      // NaN and infinity become silence, which is why decoding needs no error path. Finite values
      // outside [-1, 1] pass through unchanged.
      out[i] = std::isfinite(v) ? v : 0.0f;
    }
  }
}

// Walks the chunks up to the data chunk, checking each; fills `format` and the data chunk's place.
// `bytes` are the image's first bytes and `total` its whole length: every chunk must lie within
// `total`, and the chunks before the data chunk within `bytes` (else `short_head` is set).
bool FindData(std::span<const uint8_t> bytes, size_t total, Format& format, size_t& data_at, uint32_t& data_size,
              std::string& error, bool* short_head = nullptr) {
  const uint8_t* data = bytes.data();
  const size_t size = total;
  // `end` is an offset from the start of the image. When `bytes` is the whole image this never
  // fires, because each chunk has already been checked against `total`.
  auto beyond_head = [&](size_t end) {
    if (end <= bytes.size()) return false;
    error = "the chunks before the samples run past the bytes read";
    if (short_head) *short_head = true;
    return true;
  };
  // The lengths are tested first so that the tags are read only when 12 bytes are there. The size
  // stored in the RIFF header is not consulted; `total` is the bound.
  if (size < 12 || bytes.size() < 12 || !IsTag(data, "RIFF") || !IsTag(data + 8, "WAVE")) {
    error = "not a RIFF/WAVE file";
    return false;
  }
  bool have_format = false;
  size_t pos = 12;
  // A chunk header takes 8 bytes; a shorter remainder ends the walk and leads to one of the
  // missing-chunk errors below.
  while (pos + 8 <= size) {
    if (beyond_head(pos + 8)) return false;
    const uint8_t* chunk = data + pos;
    uint32_t chunk_size = Read32(chunk + 4);
    size_t body = pos + 8;
    // Subtracting cannot wrap, as the loop condition keeps `body` within `size`, whereas adding a
    // large declared size to `body` could overflow a 32-bit size_t.
    if (chunk_size > size - body) {
      error = "the '" + std::string(reinterpret_cast<const char*>(chunk), 4) +
              "' chunk runs past the end of the file (" + std::to_string(chunk_size) + " bytes declared, " +
              std::to_string(size - body) + " present): truncated";
      return false;
    }
    if (IsTag(chunk, "fmt ")) {
      // Only the fmt chunk's contents are needed from the head. Other chunks are stepped over by
      // their size, and the samples themselves may lie beyond it.
      if (beyond_head(body + chunk_size)) return false;
      if (!ParseFormat(data + body, chunk_size, format, error)) return false;
      if (!CheckFormat(format, error)) return false;
      have_format = true;
    } else if (IsTag(chunk, "data")) {
      if (!have_format) {
        error = "the data chunk comes before any fmt chunk";
        return false;
      }
      // The walk stops at the first data chunk, so whatever follows it is not examined.
      data_at = body;
      data_size = chunk_size;
      return true;
    }
    // A 5-byte chunk advances by 6. If the last chunk lacks its pad byte, `pos` lands one past the
    // end and the loop simply stops.
    pos = body + chunk_size + (chunk_size & 1);  // chunks are padded to an even length
  }
  error = have_format ? "no data chunk (truncated?)" : "no fmt chunk (truncated?)";
  return false;
}

}  // namespace

bool InspectWav(std::span<const uint8_t> bytes, WavInfo& out, std::string& error) {
  Format format;
  size_t at = 0;
  uint32_t size = 0;
  if (!FindData(bytes, bytes.size(), format, at, size, error)) return false;
  // Integer division drops a partial frame just as Decode does: 10 bytes of 16-bit stereo give 10
  // / 2 / 2 = 2 frames.
  out = {format.channels, format.sample_rate, int64_t(size / uint32_t(format.bits / 8) / uint32_t(format.channels))};
  return true;
}

// `out` is first written after FindData succeeds, so a rejected image leaves it as it was.
bool ParseWav(std::span<const uint8_t> bytes, WavData& out, std::string& error, WavSamples decode) {
  Format format;
  size_t at = 0;
  uint32_t size = 0;
  if (!FindData(bytes, bytes.size(), format, at, size, error)) return false;
  out.channels = format.channels;
  out.sample_rate = format.sample_rate;
  Decode(bytes.data() + at, size, format, decode, out);
  return true;
}

// The image is taken by value so that a caller can move it in; passing an lvalue would copy it and
// lose the memory saving.
bool ParseWavInPlace(std::vector<int16_t> image, size_t bytes, WavData& out, std::string& error) {
  // The byte length is separate because a file of odd length does not fill its last word: 5 bytes
  // sit in 3 words. The clamp keeps the view inside the vector.
  bytes = std::min(bytes, image.size() * sizeof(int16_t));
  const std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(image.data()), bytes);
  Format format;
  size_t at = 0;
  uint32_t size = 0;
  if (!FindData(view, view.size(), format, at, size, error)) return false;
  out.channels = format.channels;
  out.sample_rate = format.sample_rate;
  // The bytes can serve directly as int16_t only for PCM on a little-endian host; otherwise the
  // samples are decoded into fresh storage.
  if (format.tag != kFormatPcm || std::endian::native != std::endian::little) {
    Decode(view.data() + at, size, format, WavSamples::Pcm16AsIs, out);
    return true;
  }
  size_t count = size / sizeof(int16_t);
  count -= count % size_t(format.channels);  // a trailing partial frame is dropped
  // Source and destination usually overlap, with the samples starting only a header's length in,
  // so memcpy would not do. The move must precede the resize, which would otherwise cut off the
  // last samples.
  std::memmove(image.data(), view.data() + at, count * sizeof(int16_t));
  image.resize(count);
  out.pcm16 = std::move(image);
  return true;
}

std::vector<uint8_t> WavHeader(uint32_t data_bytes, int channels, int sample_rate, WavFormat format) {
  const int bytes_per_sample = format == WavFormat::Int16 ? 2 : 4;
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the data
  // header make 36. The sum fits 32 bits only while `data_bytes` is at most 4294967259.
  Put32(out, 36 + data_bytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, format == WavFormat::Int16 ? kFormatPcm : kFormatFloat);
  Put16(out, static_cast<uint16_t>(channels));
  Put32(out, static_cast<uint32_t>(sample_rate));
  // Bytes per second, then bytes per frame: 48000 Hz stereo Int16 gives 192000 and 4. The latter
  // is the block align that CheckFormat insists on when reading.
  Put32(out, static_cast<uint32_t>(sample_rate * channels * bytes_per_sample));
  Put16(out, static_cast<uint16_t>(channels * bytes_per_sample));
  Put16(out, static_cast<uint16_t>(bytes_per_sample * 8));
  PutTag(out, "data");
  Put32(out, data_bytes);
  return out;
}

void AppendWavSamples(std::span<const float> samples, WavFormat format, std::vector<uint8_t>& out) {
  for (float s : samples) {
    if (format == WavFormat::Int16) {
      float clamped = std::clamp(s, -1.0f, 1.0f);
      // Scaling by 32767 keeps both ends in range: 1 gives 32767, -1 gives -32767, and 0.5 gives
      // 16383.5, rounded to 16384. Reading divides by 32768, so a round trip comes back very
      // slightly quieter.
      Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(clamped * 32767.0f))));
    } else {
      // Float samples keep their exact bit pattern, with no clamping.
      uint32_t bits;
      std::memcpy(&bits, &s, 4);
      Put32(out, bits);
    }
  }
}

std::vector<uint8_t> EncodeWav(std::span<const float> samples, int channels, int sample_rate, WavFormat format) {
  const int bytes_per_sample = format == WavFormat::Int16 ? 2 : 4;
  std::vector<uint8_t> out =
      WavHeader(static_cast<uint32_t>(samples.size() * bytes_per_sample), channels, sample_rate, format);
  // Room for every sample is reserved up front, since AppendWavSamples pushes one byte at a time.
  out.reserve(out.size() + samples.size() * bytes_per_sample);
  AppendWavSamples(samples, format, out);
  return out;
}

bool WriteWavFile(const std::filesystem::path& path, std::span<const float> samples, int channels, int sample_rate,
                  WavFormat format, std::string& error) {
  std::vector<uint8_t> image = EncodeWav(samples, channels, sample_rate, format);
  // Checked once every byte is out (a full disk shows only then); a failure leaves no half file.
  std::string why;
  if (!ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()), why,
                   {.durable = false})) {
    error = "cannot write '" + path.string() + "': " + why;
    return false;
  }
  return true;
}

bool LocateWavSamples(std::span<const uint8_t> head, size_t total, WavLayout& out, std::string& error,
                      bool& short_head) {
  // FindData only ever sets this flag, so it must be cleared here; LocateWavFile decides by it
  // whether to read more.
  short_head = false;
  Format format;
  size_t at = 0;
  uint32_t size = 0;
  if (!FindData(head, total, format, at, size, error, &short_head)) return false;
  const size_t sample_bytes = size_t(format.bits / 8);
  out.channels = format.channels;
  out.sample_rate = format.sample_rate;
  out.pcm16 = format.tag == kFormatPcm;
  out.data_at = at;
  out.frames = int64_t(size / sample_bytes / size_t(format.channels));  // a trailing partial frame is dropped
  return true;
}

bool LocateWavFile(const std::filesystem::path& path, WavLayout& out, std::string& error) {
  // The header is within the first few hundred bytes of any file of ours; the length bounds the rest.
  constexpr size_t kHead = 4096;
  ReadStatus status = ReadStatus::Failed;
  std::string why;
  RegularFile file = RegularFile::Open(path, kLargestClip, why, {}, &status);
  if (!file.is_open()) {
    error = status == ReadStatus::Refused ? why : "cannot open the file";
    return false;
  }
  const size_t total = size_t(file.size());
  std::vector<uint8_t> head(std::min(kHead, total));
  if (!file.ReadAt(0, head.data(), head.size())) {
    error = "cannot read the file";
    return false;
  }
  bool short_head = false;
  if (LocateWavSamples(head, total, out, error, short_head)) return true;
  // Without `short_head` the fault is in the file itself, and reading more would not change the
  // verdict.
  if (!short_head) return false;
  // With the whole file in memory the head equals `total`, so this second pass cannot come up
  // short again.
  head.resize(total);
  if (!file.ReadAt(0, head.data(), head.size())) {
    error = "cannot read the file";
    return false;
  }
  return LocateWavSamples(head, total, out, error, short_head);
}

}  // namespace engine

// libvorbisfile reads the stream from memory through callbacks. Every page is checked here first, as
// the library passes over damaged pages: a file cut short or spoilt anywhere is refused rather than
// played as a shorter clip or one with a hole.
#include "engine/audio/OggVorbis.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

// CRC-32 with the polynomial 0x04c11db7, most significant bit first, eight bytes a step: every page of
// every clip is checked at start-up, so this runs over the whole content once per start.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

const CrcTables& Tables() {
  static const CrcTables tables = [] {
    CrcTables t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
      t[0][i] = r;
    }
    for (size_t k = 1; k < 8; ++k)
      for (uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
    return t;
  }();
  return tables;
}

uint32_t Big32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint32_t Crc(uint32_t crc, const uint8_t* p, size_t n) {
  const CrcTables& t = Tables();
  for (; n >= 8; p += 8, n -= 8) {
    const uint32_t a = crc ^ Big32(p), b = Big32(p + 4);
    crc = t[7][a >> 24] ^ t[6][(a >> 16) & 0xff] ^ t[5][(a >> 8) & 0xff] ^ t[4][a & 0xff] ^ t[3][b >> 24] ^
          t[2][(b >> 16) & 0xff] ^ t[1][(b >> 8) & 0xff] ^ t[0][b & 0xff];
  }
  for (; n > 0; ++p, --n) crc = (crc << 8) ^ t[0][((crc >> 24) ^ *p) & 0xff];
  return crc;
}

}  // namespace

uint32_t OggPageChecksum(std::span<const uint8_t> page) {
  // Over the page with its checksum field (bytes 22 to 25) taken as zeros.
  constexpr uint8_t kZeros[4] = {};
  if (page.size() < 26) return Crc(0, page.data(), page.size());
  uint32_t crc = Crc(0, page.data(), 22);
  crc = Crc(crc, kZeros, 4);
  return Crc(crc, page.data() + 26, page.size() - 26);
}

namespace {

constexpr uint8_t kCapture[4] = {'O', 'g', 'g', 'S'};
constexpr size_t kPageHeaderBytes = 27;  // up to and including the segment count
constexpr uint8_t kFirstPage = 0x02, kLastPage = 0x04;
constexpr size_t kIdentificationBytes = 30;

struct Reader {
  std::span<const uint8_t> bytes;
  size_t at = 0;
};

size_t ReadBytes(void* out, size_t size, size_t count, void* source) {
  auto* reader = static_cast<Reader*>(source);
  if (size == 0 || count == 0) return 0;
  const size_t left = reader->bytes.size() - reader->at;
  const size_t items = std::min(count, left / size);
  std::memcpy(out, reader->bytes.data() + reader->at, items * size);
  reader->at += items * size;
  return items;
}

int SeekBytes(void* source, ogg_int64_t offset, int whence) {
  auto* reader = static_cast<Reader*>(source);
  const auto size = static_cast<ogg_int64_t>(reader->bytes.size());
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(reader->at);
  else if (whence == SEEK_END) base = size;
  else if (whence != SEEK_SET) return -1;
  if (offset < -base || offset > size - base) return -1;
  reader->at = static_cast<size_t>(base + offset);
  return 0;
}

long TellBytes(void* source) { return static_cast<long>(static_cast<Reader*>(source)->at); }

std::string Why(int code) {
  switch (code) {
    case OV_EREAD: return "a read fault";
    case OV_EFAULT: return "a fault inside the decoder";
    case OV_EIMPL: return "a feature the decoder lacks";
    case OV_EINVAL: return "an invalid request";
    case OV_ENOTVORBIS: return "no Vorbis data";
    case OV_EBADHEADER: return "a damaged Vorbis header";
    case OV_EVERSION: return "an unknown Vorbis version";
    case OV_ENOTAUDIO: return "a packet that is not audio";
    case OV_EBADPACKET: return "a damaged packet";
    case OV_EBADLINK: return "a damaged link between streams";
    case OV_ENOSEEK: return "a stream that cannot be searched";
    default: return "error " + std::to_string(code);
  }
}

uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t Get64(const uint8_t* p) { return uint64_t(Get32(p)) | uint64_t(Get32(p + 4)) << 32; }

// What the walk over the pages found: the first page's body (the identification header) and the
// last page's granule position (the stream's length, for a stream that starts at zero as every
// encoder's output does).
struct Pages {
  std::span<const uint8_t> first_body;
  uint64_t last_granule = 0;
};

// Walks every page from the first: each whole, intact (its checksum matches), of the first page's
// stream and numbered in turn, the last one closing the stream exactly at the image's end.
// libvorbisfile skips a damaged page and plays on with a hole, or stops early and calls the shorter
// stream whole; this finds the damage before anything is played. False with why in `error`.
bool WalkPages(std::span<const uint8_t> bytes, Pages& pages, std::string& error) {
  const size_t size = bytes.size();
  uint32_t serial = 0, sequence = 0;
  for (size_t at = 0, page = 0;; ++page) {
    const std::string where = "page " + std::to_string(page) + " (byte " + std::to_string(at) + ")";
    if (at == size) {
      error = "does not end with the stream's last page (cut short)";
      return false;
    }
    if (size - at < kPageHeaderBytes || size - at < kPageHeaderBytes + bytes[at + 26]) {
      error = "does not end with the stream's last page (cut short in " + where + ")";
      return false;
    }
    if (std::memcmp(bytes.data() + at, kCapture, 4) != 0) {
      error = "is damaged: no page starts at byte " + std::to_string(at);
      return false;
    }
    const size_t segments = bytes[at + 26];
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += bytes[at + kPageHeaderBytes + i];
    const size_t length = kPageHeaderBytes + segments + body;
    if (size - at < length) {
      error = "does not end with the stream's last page (cut short in " + where + ")";
      return false;
    }
    const std::span<const uint8_t> whole = bytes.subspan(at, length);
    if (OggPageChecksum(whole) != Get32(whole.data() + 22)) {
      error = "is damaged: " + where + " does not match its checksum";
      return false;
    }
    const uint32_t page_serial = Get32(whole.data() + 14), page_sequence = Get32(whole.data() + 18);
    if (page == 0) {
      serial = page_serial, sequence = page_sequence;
      pages.first_body = whole.subspan(kPageHeaderBytes + segments);
    }
    if (page_serial != serial || page_sequence != sequence + uint32_t(page)) {
      error = "is damaged: " + where + " is not the next page of the stream";
      return false;
    }
    at += length;
    if (whole[5] & kLastPage) {
      pages.last_granule = Get64(whole.data() + 6);
      if (at == size) return true;
      const bool another = size - at >= kPageHeaderBytes && std::memcmp(bytes.data() + at, kCapture, 4) == 0 &&
                           (bytes[at + 5] & kFirstPage);
      error = another ? "holds more than one stream (a clip is one)"
                      : "does not end with the stream's last page (other bytes follow it)";
      return false;
    }
  }
}

// What the stream holds, from its pages and its identification header, checked against the limits;
// libvorbisfile is not needed for it (setting up its decoder costs more than the whole check).
bool ReadLayout(std::span<const uint8_t> bytes, OggVorbisInfo& info, std::string& error) {
  if (bytes.size() > kMaxOggClipBytes) {
    error = std::to_string(bytes.size()) + " bytes, more than the " + std::to_string(kMaxOggClipBytes) +
            " a clip file may have";
    return false;
  }
  if (!LooksLikeOgg(bytes)) {
    error = "not an Ogg stream";
    return false;
  }
  Pages pages;
  if (!WalkPages(bytes, pages, error)) return false;
  const std::span<const uint8_t> id = pages.first_body;
  if (id.size() < kIdentificationBytes || id[0] != 0x01 || std::memcmp(id.data() + 1, "vorbis", 6) != 0) {
    error = "not a Vorbis stream (its first packet is no Vorbis identification header)";
    return false;
  }
  if (Get32(id.data() + 7) != 0) {
    error = "not a Vorbis stream (" + Why(OV_EVERSION) + ")";
    return false;
  }
  const int channels = id[11];
  const uint32_t rate = Get32(id.data() + 12);
  if (channels < 1 || channels > 2) {
    error = std::to_string(channels) + " channels (only mono and stereo)";
    return false;
  }
  if (rate == 0 || rate > 384000) {
    error = "bad sample rate " + std::to_string(rate);
    return false;
  }
  if (pages.last_granule > uint64_t(kMaxOggClipFrames)) {
    error = "states " + std::to_string(pages.last_granule) + " frames, more than the " +
            std::to_string(kMaxOggClipFrames) + " a clip may last";
    return false;
  }
  info.channels = channels;
  info.sample_rate = int(rate);
  info.frames = int64_t(pages.last_granule);
  return true;
}

// The decoder on an image, cleared when it goes.
class Decoder {
 public:
  ~Decoder() {
    if (open_) ov_clear(&file_);
  }
  // Sets up the decoder on a stream ReadLayout accepted; false with `error` set when the library
  // refuses it or finds another length.
  bool Open(std::span<const uint8_t> bytes, const OggVorbisInfo& info, std::string& error) {
    reader_.bytes = bytes;
    const ov_callbacks callbacks{ReadBytes, SeekBytes, nullptr, TellBytes};
    // On failure the library has already cleared the handle.
    if (const int code = ov_open_callbacks(&reader_, &file_, nullptr, 0, callbacks); code < 0) {
      error = "not a Vorbis stream (" + Why(code) + ")";
      return false;
    }
    open_ = true;
    if (const ogg_int64_t frames = ov_pcm_total(&file_, -1); frames != info.frames) {
      error = "its pages state " + std::to_string(info.frames) + " frames, its stream " + std::to_string(frames) +
              " (a stream must start at zero)";
      return false;
    }
    return true;
  }
  OggVorbis_File* file() { return &file_; }

 private:
  Reader reader_;
  OggVorbis_File file_{};
  bool open_ = false;
};

}  // namespace

bool LooksLikeOgg(std::span<const uint8_t> bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), kCapture, 4) == 0;
}

bool InspectOggVorbis(std::span<const uint8_t> bytes, OggVorbisInfo& info, std::string& error) {
  return ReadLayout(bytes, info, error);
}

bool DecodeOggVorbis(std::span<const uint8_t> bytes, OggVorbisInfo& info, std::vector<int16_t>& pcm,
                     std::string& error) {
  pcm.clear();
  if (!ReadLayout(bytes, info, error)) return false;
  Decoder decoder;
  if (!decoder.Open(bytes, info, error)) return false;
  std::vector<int16_t> out(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  const int big_endian = std::endian::native == std::endian::big ? 1 : 0;
  auto fail = [&](size_t decoded, const std::string& why) {
    error = why + " after frame " + std::to_string(decoded / static_cast<size_t>(info.channels));
    return false;
  };
  size_t decoded = 0;  // samples
  int section = 0;
  while (decoded < out.size()) {
    const size_t room = std::min<size_t>((out.size() - decoded) * sizeof(int16_t), size_t(1) << 16);
    const long got = ov_read(decoder.file(), reinterpret_cast<char*>(out.data() + decoded), static_cast<int>(room),
                             big_endian, 2, 1, &section);
    if (got == OV_HOLE) return fail(decoded, "a page is missing or damaged");
    if (got < 0) return fail(decoded, "cannot be decoded (" + Why(static_cast<int>(got)) + ")");
    if (got == 0) {
      error = "ends after " + std::to_string(decoded / static_cast<size_t>(info.channels)) + " of its " +
              std::to_string(info.frames) + " frames";
      return false;
    }
    decoded += static_cast<size_t>(got) / sizeof(int16_t);
  }
  // Nothing may follow the stated length.
  char extra[256];
  if (const long got = ov_read(decoder.file(), extra, sizeof extra, big_endian, 2, 1, &section); got != 0)
    return fail(decoded, got > 0 ? "more audio than its last page states"
                                 : "a damaged end (" + Why(static_cast<int>(got)) + ")");
  pcm = std::move(out);
  return true;
}

}  // namespace engine

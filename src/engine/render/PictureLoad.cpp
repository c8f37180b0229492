// A plain PNG read strictly: the chunks in their one order, every checksum checked, the compressed
// data consumed exactly and inflating to exactly the rows the header promises.
#include "engine/render/PictureLoad.h"

#include <SDL_image.h>
#include <libdeflate.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/platform/Files.h"
#include "engine/ui/Sprite.h"

namespace engine {

namespace {

constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
constexpr int kBytesPerPixel = 4;
// A file larger than this is no picture the program draws.
constexpr size_t kLargestPlainFile = kLargestPicture;

uint32_t BigEndian(const char* at) {
  const auto* b = reinterpret_cast<const uint8_t*>(at);
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

struct Chunk {
  std::string_view type, data;
};

// The chunk at `at` in `file`, moving `at` past it; false when it runs past the end or its checksum
// (over the type and the data) does not match.
bool NextChunk(std::string_view file, size_t& at, Chunk& chunk) {
  if (file.size() - at < 12) return false;
  const uint32_t length = BigEndian(file.data() + at);
  if (length > file.size() - at - 12) return false;
  const std::string_view typed = file.substr(at + 4, 4 + size_t(length));
  if (libdeflate_crc32(0, typed.data(), typed.size()) != BigEndian(typed.data() + typed.size())) return false;
  chunk = {typed.substr(0, 4), typed.substr(4)};
  at += 12 + size_t(length);
  return true;
}

uint8_t Paeth(int left, int up, int up_left) {
  const int p = left + up - up_left;
  const int to_left = std::abs(p - left), to_up = std::abs(p - up), to_up_left = std::abs(p - up_left);
  if (to_left <= to_up && to_left <= to_up_left) return uint8_t(left);
  return uint8_t(to_up <= to_up_left ? up : up_left);
}

// Undoes one row's filter in place; `prior` is the row above, already undone (zeros for the first).
// False for a filter PNG does not define.
bool Unfilter(uint8_t filter, uint8_t* row, const uint8_t* prior, size_t bytes) {
  constexpr size_t n = kBytesPerPixel;
  switch (filter) {
    case 0: return true;
    case 1:
      for (size_t i = n; i < bytes; ++i) row[i] = uint8_t(row[i] + row[i - n]);
      return true;
    case 2:
      for (size_t i = 0; i < bytes; ++i) row[i] = uint8_t(row[i] + prior[i]);
      return true;
    case 3:
      for (size_t i = 0; i < bytes; ++i) row[i] = uint8_t(row[i] + ((i >= n ? row[i - n] : 0) + prior[i]) / 2);
      return true;
    case 4:
      for (size_t i = 0; i < bytes; ++i)
        row[i] = uint8_t(row[i] + (i >= n ? Paeth(row[i - n], prior[i], prior[i - n]) : Paeth(0, prior[i], 0)));
      return true;
    default: return false;
  }
}

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct DecompressorFree {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// The signature and the header of a plain picture within kLargestPictureSide at the start of `file`,
// with `at` moved past them; false when they are anything else.
bool ReadPlainHeader(std::string_view file, size_t& at, uint32_t& width, uint32_t& height) {
  if (file.substr(0, kSignature.size()) != kSignature) return false;
  at = kSignature.size();
  Chunk header;
  if (!NextChunk(file, at, header) || header.type != "IHDR" || header.data.size() != 13) return false;
  width = BigEndian(header.data.data());
  height = BigEndian(header.data.data() + 4);
  const std::string_view layout = header.data.substr(8);  // depth, colour type, compression, filter, interlace
  return layout == std::string_view("\x08\x06\x00\x00\x00", 5) && width != 0 && height != 0 &&
         width <= uint32_t(kLargestPictureSide) && height <= uint32_t(kLargestPictureSide);
}

}  // namespace

bool PlainPngHeaderReads(std::string_view start) {
  size_t at = 0;
  uint32_t width = 0, height = 0;
  return ReadPlainHeader(start, at, width, height) && start.size() - at >= 8 && start.substr(at + 4, 4) == "IDAT";
}

SDL_Surface* DecodePlainPng(std::string_view file) {
  size_t at = 0;
  uint32_t width = 0, height = 0;
  if (!ReadPlainHeader(file, at, width, height)) return nullptr;

  // The image data, which may be cut into several chunks in a row, then the end and nothing after.
  std::string compressed;
  Chunk chunk;
  while (NextChunk(file, at, chunk) && chunk.type == "IDAT") compressed.append(chunk.data);
  if (compressed.empty() || chunk.type != "IEND" || !chunk.data.empty() || at != file.size()) return nullptr;

  const size_t row_bytes = size_t(width) * kBytesPerPixel, stride = row_bytes + 1;
  const size_t expected = stride * height;
  auto rows = std::make_unique_for_overwrite<uint8_t[]>(expected);
  std::unique_ptr<libdeflate_decompressor, DecompressorFree> inflater(libdeflate_alloc_decompressor());
  if (!inflater) return nullptr;
  size_t used = 0, made = 0;
  if (libdeflate_zlib_decompress_ex(inflater.get(), compressed.data(), compressed.size(), rows.get(), expected, &used,
                                    &made) != LIBDEFLATE_SUCCESS ||
      used != compressed.size() || made != expected)
    return nullptr;

  // The rows undone in place (the row above is always undone first), noting whether any pixel lets
  // what lies behind it show through.
  const auto zeros = std::make_unique<uint8_t[]>(row_bytes);
  const uint8_t* prior = zeros.get();
  uint8_t alpha = 0xff;
  for (size_t y = 0; y < height; ++y) {
    uint8_t* row = rows.get() + y * stride;
    if (!Unfilter(row[0], row + 1, prior, row_bytes)) return nullptr;
    for (size_t x = 3; x < row_bytes; x += kBytesPerPixel) alpha &= row[1 + x];
    prior = row + 1;
  }

  // Opaque pictures keep SDL_image's RGBA layout; the others come in the one they are drawn from.
  const bool opaque = alpha == 0xff;
  std::unique_ptr<SDL_Surface, SurfaceFree> surface(SDL_CreateRGBSurfaceWithFormat(
      0, int(width), int(height), 32, opaque ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_ARGB8888));
  if (!surface) return nullptr;
  for (size_t y = 0; y < height; ++y) {
    const uint8_t* in = rows.get() + y * stride + 1;
    auto* out = static_cast<uint8_t*>(surface->pixels) + y * size_t(surface->pitch);
    if (opaque) {
      std::memcpy(out, in, row_bytes);
      continue;
    }
    auto* argb = reinterpret_cast<uint32_t*>(out);
    for (size_t x = 0; x < width; ++x, in += kBytesPerPixel)
      argb[x] = uint32_t(in[3]) << 24 | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
  }
  return surface.release();
}

SDL_Surface* LoadPicture(const std::string& path) {
  // Read once, bounded, from a regular file only; SDL_image decodes from the same bytes what is no
  // plain picture.
  FileRead read = ReadFileBounded(path, size_t(kLargestPlainFile));
  if (!read.ok()) {
    SDL_SetError("%s", read.why.c_str());
    return nullptr;
  }
  if (SDL_Surface* surface = DecodePlainPng(read.bytes)) return surface;
  return IMG_Load_RW(SDL_RWFromConstMem(read.bytes.data(), int(read.bytes.size())), 1);
}

}  // namespace engine

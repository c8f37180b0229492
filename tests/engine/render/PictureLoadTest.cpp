// A plain PNG decoded here must come out with the pixels SDL_image would give, to the byte, whichever
// filters and chunking its encoder chose (opaque ones in SDL_image's layout, the others in the one the
// renderer converts them to); any file it cannot vouch for goes to SDL_image, so damaged and unusual
// files load, or fail, exactly as they did before.
#include "engine/render/PictureLoad.h"

#include "engine/render/PngDecode.h"

#include <gtest/gtest.h>

#include <SDL_image.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace engine::test {
namespace {

namespace fs = std::filesystem;

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

fs::path ScratchFolder() { return fs::temp_directory_path() / ("mixstage_picture_test_" + std::to_string(getpid())); }

fs::path TempFile(const std::string& name) {
  fs::create_directories(ScratchFolder());
  return ScratchFolder() / name;
}

// Each test's pictures go with it.
class PictureLoadTest : public ::testing::Test {
 protected:
  ~PictureLoadTest() override {
    std::error_code ec;
    fs::remove_all(ScratchFolder(), ec);
  }
};

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Colours and alpha that change from pixel to pixel and row to row, so every filter has work to do;
// alpha stays full when `opaque`.
std::vector<png_byte> Pattern(int w, int h, int channels, bool opaque) {
  std::vector<png_byte> pixels(size_t(w) * size_t(h) * size_t(channels));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c)
        pixels[(size_t(y) * size_t(w) + size_t(x)) * size_t(channels) + size_t(c)] =
            png_byte(opaque && c == 3 ? 255 : (x * 7 + y * 13 + c * 61 + (x * y) % 17 * 9) & 255);
  return pixels;
}

struct Encoding {
  int filters = PNG_FILTER_NONE;
  int colour = PNG_COLOR_TYPE_RGB_ALPHA;
  int interlace = PNG_INTERLACE_NONE;
  size_t chunk = 8192;       // the most image data one IDAT chunk holds
  bool gamma_chunk = false;  // an ancillary chunk before the image data
  bool opaque = false;       // every pixel's alpha full
};

// A w x h PNG written by libpng as `how` says.
std::string Encode(int w, int h, const Encoding& how) {
  const fs::path path = TempFile("encoded.png");
  FILE* out = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    ADD_FAILURE() << "libpng could not write the test picture";
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
    return {};
  }
  png_init_io(png, out);
  png_set_compression_buffer_size(png, how.chunk);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, how.colour, how.interlace, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  if (how.gamma_chunk) png_set_gAMA(png, info, 1 / 2.2);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, how.filters);
  png_write_info(png, info);
  const int channels = how.colour == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 3;
  std::vector<png_byte> pixels = Pattern(w, h, channels, how.opaque);
  std::vector<png_bytep> rows;
  for (int y = 0; y < h; ++y) rows.push_back(pixels.data() + size_t(y) * size_t(w) * size_t(channels));
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(out);
  return ReadBytes(path);
}

std::string BigEndian(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

std::string MakeChunk(const std::string& type, const std::string& data) {
  const std::string typed = type + data;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()));
  return BigEndian(uint32_t(data.size())) + typed + BigEndian(uint32_t(crc));
}

// A 3 x 2 RGBA PNG put together by hand from `rows` (each row's filter byte, then its 12 bytes), with
// `after` following the compressed rows in the image data.
std::string Assemble(const std::string& rows, const std::string& after = "") {
  uLongf size = compressBound(uLong(rows.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
           uLong(rows.size()));
  packed.resize(size);
  packed += after;
  return std::string("\x89PNG\r\n\x1a\n", 8) +
         MakeChunk("IHDR", BigEndian(3) + BigEndian(2) + std::string("\x08\x06\0\0\0", 5)) + MakeChunk("IDAT", packed) +
         MakeChunk("IEND", "");
}

// Where the first IDAT chunk's data starts.
size_t ImageDataAt(const std::string& png) { return png.find("IDAT") + 4; }

bool HasTransparency(SDL_Surface* s) {
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      Uint8 r, g, b, a;
      SDL_GetRGBA(static_cast<const Uint32*>(s->pixels)[size_t(y) * size_t(s->pitch / 4) + size_t(x)], s->format, &r,
                  &g, &b, &a);
      if (a != 255) return true;
    }
  return false;
}

void ExpectSameSurface(SDL_Surface* ours, SDL_Surface* theirs) {
  ASSERT_NE(ours, nullptr);
  ASSERT_NE(theirs, nullptr);
  EXPECT_EQ(ours->format->format, theirs->format->format) << SDL_GetPixelFormatName(theirs->format->format);
  ASSERT_EQ(ours->w, theirs->w);
  ASSERT_EQ(ours->h, theirs->h);
  ASSERT_EQ(ours->pitch, theirs->pitch);
  EXPECT_EQ(std::memcmp(ours->pixels, theirs->pixels, size_t(ours->pitch) * size_t(ours->h)), 0);
}

// `ours` against SDL_image's surface `theirs` as the plain path promises it: the same surface when
// opaque, else the same converted to ARGB8888 as the renderer converts it.
void ExpectLoadedAs(SDL_Surface* ours, SDL_Surface* theirs) {
  ASSERT_NE(theirs, nullptr);
  Surface converted;
  if (theirs->format->format == SDL_PIXELFORMAT_RGBA32 && HasTransparency(theirs)) {
    converted.reset(SDL_ConvertSurfaceFormat(theirs, SDL_PIXELFORMAT_ARGB8888, 0));
    theirs = converted.get();
  }
  ExpectSameSurface(ours, theirs);
}

TEST_F(PictureLoadTest, PlainPicturesComeOutAsSdlImageGivesThem) {
  struct Case {
    const char* name;
    int w, h;
    Encoding how;
  };
  const Case cases[] = {
      {"unfiltered, as the art generator writes", 37, 23, {}},
      {"opaque, unfiltered", 37, 23, {.opaque = true}},
      {"opaque, every filter", 64, 40, {.filters = PNG_ALL_FILTERS, .opaque = true}},
      {"sub", 37, 23, {.filters = PNG_FILTER_SUB}},
      {"up", 37, 23, {.filters = PNG_FILTER_UP}},
      {"average", 37, 23, {.filters = PNG_FILTER_AVG}},
      {"paeth", 37, 23, {.filters = PNG_FILTER_PAETH}},
      {"every filter, chosen row by row", 64, 40, {.filters = PNG_ALL_FILTERS}},
      {"the image data cut into many small chunks", 37, 23, {.filters = PNG_ALL_FILTERS, .chunk = 64}},
      {"one pixel", 1, 1, {.filters = PNG_FILTER_PAETH}},
      {"one column", 1, 50, {.filters = PNG_ALL_FILTERS}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string png = Encode(c.w, c.h, c.how);
    const fs::path path = TempFile("plain.png");
    WriteBytes(path, png);
    Surface ours(DecodePlainPng(png)), theirs(IMG_Load(path.c_str())), loaded(LoadPicture(path.string()));
    ExpectLoadedAs(ours.get(), theirs.get());
    ExpectLoadedAs(loaded.get(), theirs.get());
  }
}

// Every file here but the sound hand-made one is one the plain path must not vouch for; what
// LoadPicture gives for each is what SDL_image gives, a picture or a failure.
TEST_F(PictureLoadTest, OtherAndDamagedFilesGoToSdlImage) {
  const std::string good = Encode(37, 23, {.filters = PNG_ALL_FILTERS});
  const size_t data = ImageDataAt(good);
  auto changed = [&good](size_t at, char to) {
    std::string bad = good;
    bad[at] = to;
    return bad;
  };
  // A byte of the compressed data changed and the chunk's checksum made to match again.
  std::string inflates_wrong = changed(data + 40, char(good[data + 40] ^ 0x5a));
  {
    const uint32_t length = uint32_t(uint8_t(good[data - 8])) << 24 | uint32_t(uint8_t(good[data - 7])) << 16 |
                            uint32_t(uint8_t(good[data - 6])) << 8 | uint8_t(good[data - 5]);
    inflates_wrong = inflates_wrong.substr(0, data - 8) + MakeChunk("IDAT", inflates_wrong.substr(data, length)) +
                     inflates_wrong.substr(data + length + 4);
  }
  const std::string row(12, '\x40');
  // Under the Paeth filter the second pixel of the second row is as near the pixel above (4) as the
  // one above and to the left (10); the one above wins.
  const std::string tie = '\0' + std::string(4, 10) + std::string(4, 4) + std::string(4, 0) + '\x04' +
                          std::string(4, 3) + std::string(8, 0);
  struct Case {
    const char* name;
    std::string bytes;
    bool plain = false;  // the plain path decodes it
  };
  const Case cases[] = {
      {"RGB without alpha", Encode(37, 23, {.colour = PNG_COLOR_TYPE_RGB})},
      {"interlaced", Encode(37, 23, {.interlace = PNG_INTERLACE_ADAM7})},
      {"a gamma chunk", Encode(37, 23, {.gamma_chunk = true})},
      {"a checksum that does not match", changed(data + 40, char(good[data + 40] ^ 0x5a))},
      {"compressed data that does not inflate to the picture", inflates_wrong},
      {"cut in the image data", good.substr(0, data + 30)},
      {"cut before the end chunk", good.substr(0, good.size() - 12)},
      {"bytes after the end chunk", good + "more"},
      {"a filter PNG does not define", Assemble('\0' + row + '\x05' + row)},
      {"a row short", Assemble('\0' + row + '\0' + row.substr(1))},
      {"a row too many", Assemble('\0' + row + '\0' + row + '\0' + row)},
      {"bytes after the compressed data", Assemble('\0' + row + '\0' + row, "more")},
      {"hand-made: sub then average", Assemble('\x01' + row + '\x03' + row), true},
      {"hand-made: a tie under the Paeth filter", Assemble(tie), true},
      {"not a picture", "not a picture at all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = TempFile("other.png");
    WriteBytes(path, c.bytes);
    Surface theirs(IMG_Load(path.c_str())), loaded(LoadPicture(path.string()));
    EXPECT_EQ(Surface(DecodePlainPng(c.bytes)) != nullptr, c.plain);
    if (!theirs) {
      EXPECT_EQ(loaded, nullptr);
      continue;
    }
    if (c.plain) ExpectLoadedAs(loaded.get(), theirs.get());
    else ExpectSameSurface(loaded.get(), theirs.get());
  }
  EXPECT_EQ(Surface(LoadPicture(TempFile("missing.png").string())), nullptr);
}

// Whether libpng reads `png` up to its pixels, within our size bound: what the start-up's header check
// asks of every picture.
bool LibpngReadsHeader(const std::string& png) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  const bool read = png_image_begin_read_from_memory(&image, png.data(), png.size()) != 0;
  const bool bounded = read && image.width >= 1 && image.height >= 1 && image.width <= 8192 && image.height <= 8192;
  png_image_free(&image);
  return bounded;
}

// A header the quick check calls plain is one libpng reads; the check answers for our own pictures
// only, and every other file gets libpng's answer.
TEST_F(PictureLoadTest, TheHeaderCheckAgreesWithLibpng) {
  const std::string good = Encode(37, 23, {});
  auto with_header = [&good](uint32_t w, uint32_t h, const std::string& layout) {
    return good.substr(0, 8) + MakeChunk("IHDR", BigEndian(w) + BigEndian(h) + layout) + good.substr(33);
  };
  const std::string plain_layout("\x08\x06\0\0\0", 5);
  struct Case {
    const char* name;
    std::string bytes;
    bool plain;
  };
  const Case cases[] = {
      {"one of ours", good, true},
      {"one of ours, only its first bytes", good.substr(0, kPlainHeaderBytes), true},
      {"the largest side", with_header(8192, 1, plain_layout), true},
      {"too wide", with_header(8193, 1, plain_layout), false},
      {"no pixels", with_header(0, 23, plain_layout), false},
      {"RGB", Encode(37, 23, {.colour = PNG_COLOR_TYPE_RGB}), false},
      {"interlaced", Encode(37, 23, {.interlace = PNG_INTERLACE_ADAM7}), false},
      {"a gamma chunk before the image data", Encode(37, 23, {.gamma_chunk = true}), false},
      {"sixteen bits", with_header(37, 23, std::string("\x10\x06\0\0\0", 5)), false},
      {"an unknown compression", with_header(37, 23, std::string("\x08\x06\x01\0\0", 5)), false},
      {"a header checksum that does not match", good.substr(0, 29) + char(good[29] ^ 1) + good.substr(30), false},
      {"cut inside the next chunk's type", good.substr(0, kPlainHeaderBytes - 1), false},
      {"not a picture", "not a picture at all, not even close to one", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlainPngHeaderReads(c.bytes.substr(0, kPlainHeaderBytes)), c.plain);
    if (c.plain) EXPECT_TRUE(LibpngReadsHeader(c.bytes));
    const fs::path path = TempFile("header.png");
    WriteBytes(path, c.bytes);
    std::string error;
    EXPECT_EQ(PngHeaderReads(path.string(), error), LibpngReadsHeader(c.bytes)) << error;
  }
}

}  // namespace
}  // namespace engine::test

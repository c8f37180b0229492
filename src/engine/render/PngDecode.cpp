// libpng's simplified reading interface: begin (header), then finish into a buffer of ours.
#include "engine/render/PngDecode.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/platform/Files.h"
#include "engine/render/PictureLoad.h"
#include "engine/ui/Sprite.h"

namespace engine {

namespace {

// The stream libpng reads a picture from, closed when done.
struct PngStream {
  std::FILE* file = nullptr;
  ~PngStream() {
    if (file) std::fclose(file);
  }
};

// Reads the header into `image` (freed on failure) after the bounded size check, from a regular
// file only (a FIFO would hold libpng's read).
bool BeginRead(const std::string& path, png_image& image, PngStream& stream, std::string& error) {
  if (!ReadPngSize(path, error)) return false;
  RegularFile file = RegularFile::Open(path, kLargestPicture, error);
  stream.file = file.ReleaseAsStream();
  if (!stream.file) {
    if (error.empty()) error = "cannot be read";
    return false;
  }
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_stdio(&image, stream.file)) {
    error = std::string("cannot be decoded: ") + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace

bool PngHeaderReads(const std::string& path, std::string& error) {
  // Our own pictures are answered from one read of their first bytes.
  std::string why;
  if (RegularFile file = RegularFile::Open(path, kLargestPicture, why); file.is_open()) {
    char start[kPlainHeaderBytes];
    const size_t got = file.ReadSome(0, start, sizeof start);
    if (PlainPngHeaderReads(std::string_view(start, got))) return true;
  }
  png_image image;
  PngStream stream;
  if (!BeginRead(path, image, stream, error)) return false;
  png_image_free(&image);
  return true;
}

bool PngDecodes(const std::string& path, std::string& error) {
  png_image image;
  PngStream stream;
  if (!BeginRead(path, image, stream, error)) return false;
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    error = std::string("cannot be decoded: ") + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace engine

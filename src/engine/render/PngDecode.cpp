// libpng's simplified reading interface: begin (header), then finish into a buffer of ours.
#include "engine/render/PngDecode.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/render/PictureLoad.h"
#include "engine/ui/Sprite.h"

namespace engine {

namespace {

// Reads the header into `image` (freed on failure) after the bounded size check.
bool BeginRead(const std::string& path, png_image& image, std::string& error) {
  if (!ReadPngSize(path, error)) return false;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = std::string("cannot be decoded: ") + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace

bool PngHeaderReads(const std::string& path, std::string& error) {
  // Our own pictures are answered from one read of their first bytes.
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char start[kPlainHeaderBytes];
    const size_t got = std::fread(start, 1, sizeof start, file);
    std::fclose(file);
    if (PlainPngHeaderReads(std::string_view(start, got))) return true;
  }
  png_image image;
  if (!BeginRead(path, image, error)) return false;
  png_image_free(&image);
  return true;
}

bool PngDecodes(const std::string& path, std::string& error) {
  png_image image;
  if (!BeginRead(path, image, error)) return false;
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

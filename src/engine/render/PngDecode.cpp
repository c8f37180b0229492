// libpng's simplified reading interface: begin (header), then finish into a buffer of ours.
#include "engine/render/PngDecode.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "engine/ui/Sprite.h"

namespace engine {

bool PngDecodes(const std::string& path, std::string& error) {
  if (!ReadPngSize(path, error)) return false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = std::string("cannot be decoded: ") + image.message;
    png_image_free(&image);
    return false;
  }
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

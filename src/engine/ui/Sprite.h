// A picture asset: the resource path of a PNG and its pixel size. Sprites are shared through
// engine::Resources; a path that was not added is read from the file of that name.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Resources;

struct Sprite {
  std::string path;  // resource path, also the file the renderer loads the pixels from
  int width = 0;     // pixels
  int height = 0;
  // Pixels that make one world unit (and one hundred canvas units at the reference size).
  float pixels_per_unit = 100;
};

// The longest side of a picture the engine reads. Ours are at most a few thousand pixels; a header
// that claims more is refused before anything is allocated for the pixels.
inline constexpr int kLargestPictureSide = 8192;

struct PictureSize {
  int width = 0;
  int height = 0;
};

// The pixel size from a PNG file's header; nothing (and why in `error`, to follow "<path>: ") when the
// file is missing, cannot be read, is empty, is cut short within the header, is not a PNG, or claims a
// side of 0 or more than kLargestPictureSide.
std::optional<PictureSize> ReadPngSize(const std::string& path, std::string& error);

// The sprite at `path` from the resources, reading the PNG's header on first use. Null (with one
// error line) when the file is missing or not a PNG; an empty path is null without a line.
std::shared_ptr<const Sprite> LoadSprite(Resources& resources, std::string_view path);
// Reads the pixel size from a PNG file's header (ReadPngSize); null when it is not a usable PNG.
std::shared_ptr<Sprite> ReadPngSprite(const std::string& path);

}  // namespace engine

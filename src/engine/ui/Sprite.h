// A picture asset: the resource path of a PNG and its pixel size. Sprites are shared through
// engine::Resources; a path that was not added is read from the file of that name.
#pragma once

#include <memory>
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

// The sprite at `path` from the resources, reading the PNG's header on first use. Null (with one
// error line) when the file is missing or not a PNG; an empty path is null without a line.
std::shared_ptr<const Sprite> LoadSprite(Resources& resources, std::string_view path);
// Reads the pixel size from a PNG file's header; null when it is not a readable PNG.
std::shared_ptr<Sprite> ReadPngSprite(const std::string& path);

}  // namespace engine

// Decoding a whole PNG file to check that it is usable. libpng keeps all of its state in the image
// being read, so this may run on several threads at once (SDL_image shares unlocked state between
// threads when a load fails, so it stays on the frame-loop thread).
#pragma once

#include <string>

namespace engine {

// True when the file is a PNG within kLargestPictureSide whose pixels all decode; otherwise false with
// why in `error`. The header is checked before any pixel memory is allocated. Safe on any thread.
bool PngDecodes(const std::string& path, std::string& error);
// The same up to the pixels: the size within kLargestPictureSide, then every chunk before the image
// data read and checked by libpng. What start-up checks; the pixels are decoded when first drawn.
bool PngHeaderReads(const std::string& path, std::string& error);

}  // namespace engine

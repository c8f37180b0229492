// What the program asks of a renderer: draw the current frame of every loaded scene, show it, and
// write it to a PNG file.
#pragma once

#include <string>

namespace engine {

class Renderer {
 public:
  virtual ~Renderer() = default;
  // Draws every loaded scene's tree in tree order (later siblings above earlier ones) and shows it.
  virtual void DrawFrame() = 0;
  // Writes the last drawn frame as PNG; false (with an error line) when it cannot.
  virtual bool SaveSnapshot(const std::string& path) = 0;
};

}  // namespace engine

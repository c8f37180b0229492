// A small deterministic rasteriser for the generated pictures: an RGBA canvas, triangle fills with
// 4x4 supersampling, gradients and glows, and PNG output through SDL_image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace artgen {

using engine::Color;
using engine::Vec2;

// A picture being drawn: premultiplied RGBA floats, y down, (0, 0) at the top-left corner.
class Canvas {
 public:
  Canvas(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }

  // Covers the triangles (pixel coordinates, three indices each) with one colour; the union of the
  // triangles is blended once, so the seams inside a shape never show.
  void FillTriangles(const std::vector<Vec2>& points, const std::vector<int>& indices, Color color);
  // Fills the whole canvas with a vertical gradient from `top` to `bottom` (replaces what was there).
  void FillVerticalGradient(Color top, Color bottom);
  // Blends a soft round glow: `color` at the centre fading to nothing at `radius`.
  void Glow(Vec2 centre, float radius, Color color);
  // Blends a soft cone of light from `apex` widening downwards to `half_width` at the canvas bottom.
  void LightCone(Vec2 apex, float half_width, Color color);
  // Multiplies every pixel's alpha (and premultiplied colour) by `factor`.
  void ScaleAlpha(float factor);
  // Keeps each pixel only as far as `mask` covers it (multiplies by the mask's alpha); same size only.
  void MaskBy(const Canvas& mask);
  // Blends `other` over this canvas with its top-left corner at (x, y).
  void Draw(const Canvas& other, int x, int y);

  // The picture as 8-bit straight (not premultiplied) RGBA, rows top to bottom.
  std::vector<uint8_t> ToRgba8() const;

 private:
  void Blend(int x, int y, Color premultiplied, float coverage);

  int width_;
  int height_;
  std::vector<float> pixels_;
};

// Writes 8-bit RGBA pixels as a PNG file; returns "" or the reason it failed.
std::string WritePng(const std::string& file, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace artgen

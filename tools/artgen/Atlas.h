// Painted skeletons: every flat shape of a skeleton document is rasterised (with the canvas's
// supersampling, so its edges are soft) into one atlas picture, and the document's attachments become
// regions of it. The stage then draws each part as a textured quad, two triangles, instead of a fan of
// hard-edged ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace artgen {

// A skeleton document whose attachments are regions of `pixels`.
struct PaintedSkeleton {
  nlohmann::json skeleton;
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // straight RGBA, rows top to bottom
};

// Paints the shapes of `shapes` (a valid skeleton document) at `texels_per_unit` texels per skeleton
// unit into an atlas that the returned document names as `atlas_path`. Parts that look the same (two
// eyes, two feet) share one region. Throws ArtError when the document is not valid.
PaintedSkeleton PaintSkeleton(const nlohmann::json& shapes, const std::string& atlas_path, float texels_per_unit);

}  // namespace artgen

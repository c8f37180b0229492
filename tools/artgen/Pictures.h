// The generated pictures: performer icons and muted figures posed from their skeletons, and each
// theme's stage art (background, card picture, buttons, tables, stages, light, slot pieces).
#pragma once

#include <string>
#include <vector>

#include "artgen/ArtData.h"
#include "artgen/Raster.h"
#include "engine/anim/SkeletonData.h"

namespace artgen {

// One finished picture: its file name inside the theme's art folder and its pixels.
struct Picture {
  std::string file;
  Canvas canvas;
};

// Draws a posed skeleton: `origin` is where the skeleton's (0, 0) lands, `scale` pixels per skeleton unit.
void DrawSkeleton(Canvas& canvas, const engine::SkeletonData& data, const std::string& animation, float time,
                  Vec2 origin, float scale);

// The performer's face and body on a round badge, `size` pixels square.
Canvas PerformerIcon(const engine::SkeletonData& figure, Color badge, int size);
// The same pixels with every alpha at 40 % (the in-use icon).
std::vector<uint8_t> UsedIcon(const std::vector<uint8_t>& icon_rgba);
// The figure at its stage size (figure_scale pixels per skeleton unit), feet figure_floor units above
// the bottom.
Canvas StandbyFigure(const engine::SkeletonData& figure, const Sizes& sizes);

// Every stage picture of one theme, in a fixed order; `creature` decorates the card picture.
std::vector<Picture> StagePictures(const ThemeArt& theme, const Sizes& sizes, const engine::SkeletonData& creature);

}  // namespace artgen

// A UI picture: a sprite (or flat colour) filling its rect, optionally partly filled horizontally,
// vertically or radially for progress bars and timers.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

enum class ImageType { Simple = 0, Filled = 1 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };
// Fill origins by method: Horizontal Left/Right; Vertical Bottom/Top; Radial360 Bottom/Right/Top/Left.
enum class FillOrigin { Left = 0, Right = 1 };
enum class FillOriginVertical { Bottom = 0, Top = 1 };
enum class FillOriginRadial { Bottom = 0, Right = 1, Top = 2, Left = 3 };

class Image : public Graphic {
  MIXSTAGE_COMPONENT(Image, "Image")

 public:
  std::string sprite;  // resource path of the picture; empty draws flat colour
  // Filled draws only the part fill_amount selects.
  ImageType type = ImageType::Simple;
  // How a Filled image fills: along x, along y, or sweeping round its centre.
  FillMethod fill_method = FillMethod::Radial360;
  // Where the fill starts (see FillOrigin*).
  int fill_origin = 0;
  // The filled part, 0..1.
  float fill_amount = 1;
  // Direction of a radial sweep.
  bool fill_clockwise = true;
  // Draws the sprite at its own aspect, centred in the rect, instead of stretched.
  bool preserve_aspect = false;

  // The sprite asset, or null for flat colour or a missing picture.
  std::shared_ptr<const Sprite> sprite_asset() const;
  // Sizes the rect to the sprite's pixel size (canvas units match the reference pixels).
  void SetNativeSize();
  // The sprite (or flat colour) over the rect, or over the part of it the fill selects.
  void Draw(DrawContext& context) const override;

  // Lists the designer fields for cloning, dumps and binding.
  void Fields(FieldVisitor& v) override;
};

}  // namespace engine

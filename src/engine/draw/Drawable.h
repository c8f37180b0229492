// Components that draw themselves. Each frame the walk over the loaded scenes (SceneDraw.h) hands
// every active Drawable, in tree order, a DrawContext holding where its node is on screen, how opaque
// the canvas groups above make it and its laid-out rect; the component adds its ops to the frame's
// DrawList (DrawList.h) through it. A back-end replays the list; a new widget is a new Drawable and
// no back-end changes.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/draw/DrawList.h"

namespace engine {

class Glyphs;
struct Rect;

// Local (x, y) of one node to frame pixels: the node's world transform followed by the camera.
struct ScreenTransform {
  float ax = 1, ay = 0, bx = 0, by = 1, tx = 0, ty = 0;
  Vec2 Apply(Vec2 p) const { return {ax * p.x + bx * p.y + tx, ay * p.x + by * p.y + ty}; }
  // Frame pixels per local unit.
  float scale() const;
};

// What the back-end listing a frame offers the components drawing into it: textures for pictures,
// made resident on first use, and the UI font.
class DrawResources {
 public:
  virtual ~DrawResources() = default;
  // The picture file at `path` as a texture; none (reported once) when it cannot be read, which a
  // fan draws as a flat fill.
  virtual TextureRef Picture(const std::string& path) = 0;
  // The picture `sprite` (a resource path) for a mesh with these vertices (frame pixels) and
  // triangles, at the detail its size on screen calls for; none when the sprite or its picture
  // cannot be had (the mesh is then not drawn).
  virtual TextureRef MeshPicture(const std::string& sprite, std::span<const DrawVertex> vertices,
                                 std::span<const int> indices) = 0;
  // The UI font; null when there is none.
  virtual Glyphs* glyphs() = 0;
};

class DrawContext {
 public:
  // Ops go into `list` (not cleared), for a frame of `width` x `height` pixels.
  DrawContext(DrawList& list, DrawResources& resources, int width, int height)
      : list_(list), resources_(resources), width_(width), height_(height) {}

  // Set for each node before its drawables draw: where its local space lands in the frame, the
  // opacity of the canvas groups above it, and its laid-out rect (null without a RectTransform).
  ScreenTransform to_screen;
  float alpha = 1;
  const Rect* rect = nullptr;
  // Leaves out meshes whose every vertex is fully transparent (they would change no pixel). A
  // back-end drawing a reference frame keeps them.
  bool omit_invisible = true;

  DrawResources& resources() { return resources_; }
  DrawList& list() { return list_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // A fan of points in frame pixels (the first is the hub) with a texture coordinate each, in
  // `color` (0..1, opacity included: the context's alpha is not applied). Fewer than three points,
  // or fewer coordinates than points, add nothing.
  void AddFan(TextureRef texture, std::span<const Vec2> points, std::span<const Vec2> uvs, Color color);
  // Triangles in frame pixels; `texture` none draws the vertices' colours.
  void AddMesh(TextureRef texture, std::span<const DrawVertex> vertices, std::span<const int> indices);

  // Scratch space a component may fill instead of allocating every frame; nothing is kept in it
  // from one component to the next.
  std::vector<Vec2> points, uvs, shape;
  std::vector<DrawVertex> vertices;

 private:
  // The frame's pixels from (x0, y0) - margin to (x1, y1), rounded out to whole pixels and cut to the
  // frame; empty when nothing of it is in the frame (or it is not a number).
  PixelBox PixelsCovered(float x0, float y0, float x1, float y1, int margin) const;

  DrawList& list_;
  DrawResources& resources_;
  int width_, height_;
};

class Drawable : public Component {
 public:
  // Adds this frame's ops of the component through `context`, set for its node. Called only while
  // the component is active and enabled and the node's opacity is above 0.
  virtual void Draw(DrawContext& context) const = 0;
};

}  // namespace engine

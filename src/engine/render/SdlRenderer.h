// The SDL renderer: draws canvases (images with exact fills, raw images, texts), world sprites and
// meshes of MeshProvider components through each node's world transform and the main camera, into
// any SDL_Renderer (a window's, or a software renderer on an off-screen surface).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/FontCache.h"
#include "engine/render/MeshLayer.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScaledCopies.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LayoutPass.h"
#include "engine/ui/Rect.h"

namespace engine {

class Component;
class Engine;
class Node;
class Image;
class RawImage;
class Text;
class SpriteRenderer;
struct Sprite;
class MeshProvider;
class OffscreenTarget;

class SdlRenderer final : public Renderer {
 public:
  // Draws into `target` (not owned; it must outlive the renderer). With `hook_render` the frame
  // loop's Render phase draws every frame.
  SdlRenderer(Engine& engine, SDL_Renderer* target, bool hook_render = true);
  // Draws into an off-screen frame, whose pixels meshes are blended into directly.
  SdlRenderer(Engine& engine, OffscreenTarget& target, bool hook_render = true);
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  // Draws and presents.
  void DrawFrame() override;
  // Draws the frame again and writes it as PNG.
  bool SaveSnapshot(const std::string& path) override;
  // Draws without presenting (what DrawFrame does before it shows the frame).
  void Draw();
  // The texture of a picture file, loaded once; null (one error line) when it cannot be read. Textures
  // sample with linear filtering, so pictures drawn at any scale keep their soft edges.
  SDL_Texture* GetTexture(const std::string& path);
  // The picture at detail level `level` (see TextureLevels.h): level 0 is GetTexture's, each further
  // one half the size, made once on first use. Falls back to the largest level there is.
  SDL_Texture* GetTextureLevel(const std::string& path, int level);
  // Shortcuts that leave every pixel as it was, on unless turned off: pictures drawn at a steady size
  // come from copies scaled to it (ScaledCopies.h), what is fully transparent is not drawn, and the
  // frame is not cleared under an opaque picture that covers it. On a software target the frame is
  // also listed before it is drawn, and only what changed since the last one is drawn again (see
  // Damage.h), its still opening from a kept copy (see DrawKeptOpening). Tests turn them off to compare.
  void set_shortcuts(bool on) { shortcuts_ = on; }

 private:
  friend class SdlOverlayPainter;
  // Local (x, y) of one node to window pixels: the node's world transform followed by the camera.
  struct Affine {
    float ax, ay, bx, by, tx, ty;
    SDL_FPoint Apply(Vec2 p) const { return {ax * p.x + bx * p.y + tx, ay * p.x + by * p.y + ty}; }
    float scale() const;
  };
  Affine NodeToScreen(const Node& node) const;
  // What a component is to the renderer, known from its type.
  enum class Role : uint8_t { Other, Image, RawImage, Text, Sprite, Mesh, Rect, Group };
  Role RoleOf(const Component& component);
  // Draws a node and its subtree, as laid out.
  void DrawNode(const Node& node, GroupState groups);
  // Pictures and texts draw in their node's laid-out rect.
  void DrawImage(const Image& image, Rect rect, float alpha);
  void DrawRawImage(const RawImage& image, const Rect& rect, float alpha);
  void DrawText(const Text& text, const Rect& rect, float alpha);
  void DrawSprite(const SpriteRenderer& sprite, float alpha);
  void DrawMesh(const Node& node, const MeshProvider& mesh, float alpha);
  // The detail level a mesh batch's picture is sampled at, from how small its triangles are drawn.
  static int MeshLevel(const Sprite& asset, const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices);
  // A software target's mesh batch: drawn into a layer on the CPU, then copied over.
  void DrawMeshOnCpu(const SDL_Surface* picture, std::span<const SDL_Vertex> vertices, std::span<const int> indices);
  // The frame pixels a mesh's layer covers, and those a fan may touch (a pixel of margin): possibly empty.
  SDL_Rect MeshBounds(std::span<const SDL_Vertex> vertices) const;
  SDL_Rect FanBounds(std::span<const SDL_FPoint> points) const;
  // The frame's pixels from (x0, y0) - margin to (x1, y1), rounded out to whole pixels.
  SDL_Rect PixelsCovered(float x0, float y0, float x1, float y1, int margin) const;
  // Draws a mesh batch into the layer and its texture over `bounds`; false if it cannot.
  bool RasteriseMesh(const SDL_Surface* picture, std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                     const SDL_Rect& bounds);
  // Copies the layer over the frame at `bounds` (through the clip, if one is set).
  void CopyLayer(const SDL_Rect& bounds);
  // The frame's own pixels when meshes can be blended into them directly (a four-byte frame as large
  // as the output), else null. Asked once a frame.
  SDL_Surface* FramePixels();
  // The picture at a detail level as premultiplied ARGB8888 for the layer, made once; null (one
  // error line) when it cannot be read.
  const SDL_Surface* MeshPicture(const std::string& path, int level);
  // Whether every pixel of the picture is fully opaque.
  static bool IsOpaque(SDL_Surface* surface);
  // How an unrotated rectangle is drawn: skipped, filled, or copied from part of a texture.
  struct QuadPlan {
    enum class Kind : uint8_t { NotOne, Skip, Fill, Copy } kind = Kind::NotOne;
    SDL_FRect dst{};
    SDL_Texture* texture = nullptr;  // what is copied: the picture, or its copy at the drawn size
    SDL_Rect src{};                  // the part copied (the whole of a scaled copy)
    bool whole = false;              // the whole texture (a scaled copy), drawn without scaling
    bool plain = false;              // opaque at full alpha: copied without blending
  };
  QuadPlan PlanQuad(SDL_Texture* texture, std::span<const SDL_FPoint> points, std::span<const SDL_FPoint> uvs,
                    SDL_Color color);
  // Draws an unrotated rectangle as a fill or a copy; false when the quad is not one.
  bool DrawAxisAlignedQuad(SDL_Texture* texture, std::span<const SDL_FPoint> points, std::span<const SDL_FPoint> uvs,
                           SDL_Color color);
  // Whether a fan drawn through a clip gives exactly the pixels it gives unclipped: fills, triangles
  // and copies without scaling do; SDL's scaled copies do not.
  bool ExactWhenClipped(SDL_Texture* texture, std::span<const SDL_FPoint> points, std::span<const SDL_FPoint> uvs,
                        SDL_Color color);
  // A fan of points (the first is the hub) with texture coordinates: listed while the frame is, else drawn.
  void DrawFan(SDL_Texture* texture, std::span<const SDL_FPoint> points, std::span<const SDL_FPoint> uvs, Color color);
  void DrawFanNow(SDL_Texture* texture, std::span<const SDL_FPoint> points, std::span<const SDL_FPoint> uvs, SDL_Color c);
  // Draws the listed frame over the kept one: the rectangles that changed (the whole frame when the
  // last one is not kept), each op through the clip of every rectangle it reaches.
  void DrawListedFrame(int w, int h);
  // The frame's opening, the fans it starts with (up to the first mesh), is drawn from one kept
  // picture of the frame after its first `n` fans when those match the last frame's (the stage's
  // backdrop: a plain copy instead of blending every board, light and decoration again). The picture
  // is the frame itself drawn into a texture of the frame's format from the same clear, so every pixel
  // stays the same; it is drawn again when those fans change. False when the opening is drawn as it is.
  bool DrawKeptOpening(size_t n, int w, int h);
  // Clears the frame (the clip, when one is set) before the first thing drawn over it, unless that
  // thing is `opaque` and covers all of `area` (window pixels), which leaves nothing of the clear to see.
  void ClearUnder(const SDL_FRect& area, bool opaque);
  void SetClip(const SDL_Rect& rect);
  void ClearClip();
  void ClearUnder() { ClearUnder({}, false); }
  // The copy of part `src` of a picture's texture at w x h (see ScaledCopies), or null.
  SDL_Texture* ScaledCopy(SDL_Texture* texture, const SDL_Rect& src, int w, int h);

  Engine& engine_;
  SDL_Renderer* target_;
  // Every frame is laid out before it is drawn.
  LayoutPass layout_;
  CameraView view_;
  FontCache fonts_;
  std::map<std::string, SDL_Texture*> textures_;
  // The file each picture's texture came from, for its scaled copies.
  std::map<SDL_Texture*, std::string> texture_paths_;
  ScaledCopies scaled_;
  // Halved copies by file and level (1, 2, ...); a failure is kept as null.
  std::map<std::pair<std::string, int>, SDL_Texture*> levels_;
  // Textures whose every pixel is fully opaque; drawn without blending at full alpha.
  std::set<SDL_Texture*> opaque_textures_;
  // By the address of a type's record: hashing a type_index hashes the type's name, every component
  // of every frame. A type met under two records is only asked twice.
  std::unordered_map<const std::type_info*, Role> roles_;
  // Meshes on a software target are drawn on the CPU (MeshLayer.h), through one streaming texture.
  bool cpu_meshes_ = false;
  MeshLayer layer_;
  // An off-screen frame's pixels (a window's are asked for each time: SDL remakes them on a resize).
  SDL_Surface* offscreen_pixels_ = nullptr;
  // This frame's size and pixels (FramePixels), as Draw found them.
  int frame_w_ = 0, frame_h_ = 0;
  SDL_Surface* frame_pixels_ = nullptr;
  SDL_Texture* layer_texture_ = nullptr;
  int layer_w_ = 0, layer_h_ = 0;
  std::map<std::pair<std::string, int>, SDL_Surface*> mesh_pictures_;
  bool shortcuts_ = true;
  // This frame as listed, and the last one, which the target still shows while `kept_frame_` holds:
  // drawn in full at this size and clear colour.
  bool listing_ = false;
  DrawList frame_, last_frame_;
  size_t last_opening_ = 0;
  bool kept_frame_ = false;
  int kept_frame_w_ = 0, kept_frame_h_ = 0;
  const void* kept_frame_pixels_ = nullptr;
  SDL_Color kept_frame_background_{};
  std::vector<SDL_Rect> damage_;
  std::vector<char> clear_pending_in_;
  // The kept picture of the opening, and the fans it was drawn from.
  DrawList kept_;
  SDL_Texture* kept_texture_ = nullptr;
  SDL_Color kept_background_{};
  bool clear_pending_ = false;
  bool clipped_ = false;
  SDL_Rect clip_{};
  SDL_Color background_{0, 0, 0, 255};
  // Scratch buffers, reused every draw so drawing allocates nothing once they have grown.
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  std::vector<Vec2> shape_, local_;
  std::vector<SDL_FPoint> points_, uvs_;
};

}  // namespace engine

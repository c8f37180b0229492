// The SDL renderer: lays out and lists each frame (every Drawable of the loaded scenes, then the
// overlays) into a draw list, keeps the textures the list names resident, and replays the list into
// any SDL_Renderer (a window's, or a software renderer on an off-screen surface). On a software target
// it keeps the frame it drew and draws again only what changed (Damage.h). See README.md.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/draw/DrawList.h"
#include "engine/draw/Drawable.h"
#include "engine/draw/ScaledCopies.h"
#include "engine/render/Camera.h"
#include "engine/render/FontCache.h"
#include "engine/render/MeshLayer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneDraw.h"
#include "engine/render/SdlTextures.h"
#include "engine/ui/LayoutPass.h"

namespace engine {

class Engine;
struct Sprite;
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
  // Draws without presenting (what DrawFrame does before it shows the frame): lays out, lists, replays.
  void Draw();
  // Shortcuts that leave every pixel as it was, on unless turned off: pictures drawn at a steady size
  // come from copies scaled to it (ScaledCopies.h), what is fully transparent is not drawn, and the
  // frame is not cleared under an opaque picture that covers it. On a software target only what changed
  // since the last frame is drawn again (see Damage.h), its still opening from a kept copy (see
  // DrawKeptOpening). Tests turn them off to compare.
  void set_shortcuts(bool on) { shortcuts_ = on; }

 private:
  // What the frame being listed draws with: pictures made resident in this renderer's textures, and
  // its font. (An object of its own, not a second base: a call through a second base's thunk passed
  // the spans wrongly in the browser build.)
  class Resources final : public DrawResources {
   public:
    explicit Resources(SdlRenderer& renderer) : r_(renderer) {}
    TextureRef Picture(const std::string& path) override;
    TextureRef MeshPicture(const std::string& sprite, std::span<const DrawVertex> vertices,
                           std::span<const int> indices) override;
    Glyphs* glyphs() override { return &r_.fonts_; }

   private:
    SdlRenderer& r_;
  };

  // The detail level a mesh's picture is sampled at, from how small its triangles are drawn.
  static int MeshLevel(const Sprite& asset, std::span<const DrawVertex> vertices, std::span<const int> indices);

  // Replays the whole list in order (a target that keeps no frame, or the shortcuts off).
  void Replay();
  // Marks the fans a clip may change (DrawList::Op::exact_when_clipped), for the damage.
  void MarkInexactOps();
  // Draws the listed frame over the kept one: the rectangles that changed (the whole frame when the
  // last one is not kept), each op through the clip of every rectangle it reaches.
  void DrawListedFrame(int w, int h);
  // The frame's opening, the fans it starts with (up to the first mesh), is drawn from one kept
  // picture of the frame after its first `n` fans when those match the last frame's (the stage's
  // backdrop: a plain copy instead of blending every board, light and decoration again). The picture
  // is the frame itself drawn into a texture of the frame's format from the same clear, so every pixel
  // stays the same; it is drawn again when those fans change. False when the opening is drawn as it is.
  bool DrawKeptOpening(size_t n, int w, int h);

  // How an unrotated rectangle is drawn: skipped, filled, or copied from part of a texture.
  struct QuadPlan {
    enum class Kind : uint8_t { NotOne, Skip, Fill, Copy } kind = Kind::NotOne;
    SDL_FRect dst{};
    SDL_Texture* texture = nullptr;  // what is copied: the picture, or its copy at the drawn size
    SDL_Rect src{};                  // the part copied (the whole of a scaled copy)
    bool whole = false;              // the whole texture (a scaled copy), drawn without scaling
    bool plain = false;              // opaque at full alpha: copied without blending
  };
  QuadPlan PlanQuad(TextureRef texture, std::span<const Vec2> points, std::span<const Vec2> uvs, Rgba8 color);
  // Draws an unrotated rectangle as a fill or a copy; false when the quad is not one.
  bool DrawAxisAlignedQuad(TextureRef texture, std::span<const Vec2> points, std::span<const Vec2> uvs, Rgba8 color);
  // Whether a fan drawn through a clip gives exactly the pixels it gives unclipped: fills, triangles
  // and copies without scaling do; SDL's scaled copies do not.
  bool ExactWhenClipped(TextureRef texture, std::span<const Vec2> points, std::span<const Vec2> uvs, Rgba8 color);
  // A fan of points (the first is the hub) with texture coordinates, drawn now.
  void DrawFan(TextureRef texture, std::span<const Vec2> points, std::span<const Vec2> uvs, Rgba8 color);
  // A mesh through the GPU, or on the CPU into a layer copied over the frame (a software target).
  void DrawMesh(const DrawList::Op& op, const DrawList& list);
  // A software target's mesh: drawn into a layer on the CPU, then copied over.
  void DrawMeshOnCpu(const SDL_Surface* picture, std::span<const DrawVertex> vertices, std::span<const int> indices,
                     const PixelBox& bounds);
  // Draws a mesh into the layer and its texture over `bounds`; false if it cannot. The frame's
  // `slot`-th mesh (kNoSlot: none) may find its layer kept from an earlier frame.
  static constexpr size_t kNoSlot = size_t(-1);
  bool RasteriseMesh(const SDL_Surface* picture, std::span<const DrawVertex> vertices, std::span<const int> indices,
                     const PixelBox& bounds, size_t slot = kNoSlot, TextureRef texture = {});
  // Copies the layer over the frame at `bounds` (through the clip, if one is set).
  void CopyLayer(const PixelBox& bounds);
  // The frame's own pixels when meshes can be blended into them directly (a four-byte frame as large
  // as the output), else null. Asked once a frame.
  SDL_Surface* FramePixels();
  // Clears the frame (the clip, when one is set) before the first thing drawn over it, unless that
  // thing is `opaque` and covers all of `area` (window pixels), which leaves nothing of the clear to see.
  void ClearUnder(const SDL_FRect& area, bool opaque);
  void ClearUnder() { ClearUnder({}, false); }
  void SetClip(const PixelBox& box);
  void ClearClip();
  // The SDL vertices of a mesh's, in `sdl_vertices_`.
  const std::vector<SDL_Vertex>& SdlVertices(std::span<const DrawVertex> vertices);

  Engine& engine_;
  SDL_Renderer* target_;
  // Every texture the lists name; the font's glyphs and the scaled copies are made into it.
  SdlTextures textures_;
  FontCache fonts_;
  ScaledCopies scaled_;
  Resources resources_{*this};
  // Each frame is laid out, then listed.
  LayoutPass layout_;
  SceneDraw scene_draw_;
  CameraView view_;
  // Meshes on a software target are drawn on the CPU (MeshLayer.h), through one streaming texture.
  bool cpu_meshes_ = false;
  MeshLayer layer_;
  // Meshes blended straight into the frame keep their layers while they do not change.
  KeptMeshLayers kept_layers_;
  MeshLayer* drawn_layer_ = &layer_;  // the layer RasteriseMesh last drew or found
  // An off-screen frame's pixels (a window's are asked for each time: SDL remakes them on a resize).
  SDL_Surface* offscreen_pixels_ = nullptr;
  // This frame's size and pixels (FramePixels), as Draw found them.
  int frame_w_ = 0, frame_h_ = 0;
  SDL_Surface* frame_pixels_ = nullptr;
  SDL_Texture* layer_texture_ = nullptr;
  int layer_w_ = 0, layer_h_ = 0;
  bool shortcuts_ = true;
  // This frame as listed, and the last one, which the target still shows while `kept_frame_` holds:
  // drawn in full at this size and clear colour.
  DrawList frame_, last_frame_;
  size_t last_opening_ = 0;
  bool kept_frame_ = false;
  int kept_frame_w_ = 0, kept_frame_h_ = 0;
  const void* kept_frame_pixels_ = nullptr;
  SDL_Color kept_frame_background_{};
  std::vector<PixelBox> damage_;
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
  std::vector<SDL_Vertex> sdl_vertices_;
  std::vector<int> indices_;
};

}  // namespace engine

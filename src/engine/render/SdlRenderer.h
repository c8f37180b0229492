// The SDL renderer: draws canvases (images with exact fills, raw images, texts), world sprites and
// meshes of MeshProvider components through each node's world transform and the main camera, into
// any SDL_Renderer (a window's, or a software renderer on an off-screen surface).
#pragma once

#include <SDL.h>

#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/FontCache.h"
#include "engine/render/Renderer.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

class Engine;
class Node;
class Image;
class RawImage;
class Text;
class SpriteRenderer;
class MeshProvider;

class SdlRenderer final : public Renderer {
 public:
  // Draws into `target` (not owned; it must outlive the renderer). With `hook_render` the frame
  // loop's Render phase draws every frame.
  SdlRenderer(Engine& engine, SDL_Renderer* target, bool hook_render = true);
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

 private:
  friend class SdlOverlayPainter;
  // Local (x, y) of one node to window pixels: the node's world transform followed by the camera.
  struct Affine {
    float ax, ay, bx, by, tx, ty;
    SDL_FPoint Apply(Vec2 p) const { return {ax * p.x + bx * p.y + tx, ay * p.x + by * p.y + ty}; }
    float scale() const;
  };
  Affine NodeToScreen(const Node& node) const;
  void DrawNode(const Node& node, GroupState groups);
  void DrawImage(const Image& image, float alpha);
  void DrawRawImage(const RawImage& image, float alpha);
  void DrawText(const Text& text, float alpha);
  void DrawSprite(const SpriteRenderer& sprite, float alpha);
  void DrawMesh(const Node& node, const MeshProvider& mesh, float alpha);
  // The texture a mesh batch samples, at the detail level its triangles are drawn at.
  SDL_Texture* MeshTexture(const std::string& sprite, const std::vector<SDL_Vertex>& vertices,
                           const std::vector<int>& indices);
  // Whether every pixel of the picture is fully opaque.
  static bool IsOpaque(SDL_Surface* surface);
  // Draws an unrotated rectangle as a fill or a copy; false when the quad is not one.
  bool DrawAxisAlignedQuad(SDL_Texture* texture, const std::vector<SDL_FPoint>& points,
                           const std::vector<SDL_FPoint>& uvs, SDL_Color color);
  // A fan of points (the first is the hub) with texture coordinates.
  void DrawFan(SDL_Texture* texture, const std::vector<SDL_FPoint>& points, const std::vector<SDL_FPoint>& uvs,
               Color color);

  Engine& engine_;
  SDL_Renderer* target_;
  CameraView view_;
  FontCache fonts_;
  std::map<std::string, SDL_Texture*> textures_;
  // Halved copies by file and level (1, 2, ...); a failure is kept as null.
  std::map<std::pair<std::string, int>, SDL_Texture*> levels_;
  // Textures whose every pixel is fully opaque; drawn without blending at full alpha.
  std::set<SDL_Texture*> opaque_textures_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace engine

// Drawing the scene tree with SDL: every shape becomes triangles through SDL_RenderGeometry, so
// rotation, scale and exact fills need no special cases.
#include "engine/render/SdlRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/anim/SkeletonMesh.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Device.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "engine/render/Damage.h"
#include "engine/render/FillShape.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/PictureLoad.h"
#include "engine/render/SdlOverlayPainter.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextureLevels.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

SDL_Color ToSdl(Color c, float alpha) {
  auto byte = [](float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha)};
}

std::string FontOverride(Engine& engine) {
  if (const char* env = std::getenv("MIXSTAGE_FONT"); env && *env) return env;
  return engine.settings().Get("Render.font");
}

// A rect's corners from normalised points (u, v up), with SDL texture coordinates (v down).
void MapToRect(const Rect& r, std::span<const Vec2> normalised, std::vector<Vec2>& local, std::vector<SDL_FPoint>& uvs) {
  local.clear();
  uvs.clear();
  for (Vec2 n : normalised) {
    local.push_back({r.x + n.x * r.width, r.y + n.y * r.height});
    uvs.push_back({n.x, 1 - n.y});
  }
}

constexpr Vec2 kWholeRect[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Whether every vertex of a batch is fully transparent (nothing of it would show).
bool Invisible(std::span<const SDL_Vertex> vertices) {
  return std::all_of(vertices.begin(), vertices.end(), [](const SDL_Vertex& v) { return v.color.a == 0; });
}

}  // namespace

float SdlRenderer::Affine::scale() const { return std::sqrt(ax * ax + ay * ay); }

SdlRenderer::SdlRenderer(Engine& engine, SDL_Renderer* target, bool hook_render)
    : engine_(engine), target_(target), fonts_(target, FindUiFont(FontOverride(engine))), scaled_(target) {
  SDL_RendererInfo info{};
  cpu_meshes_ = SDL_GetRendererInfo(target_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  if (hook_render) engine_.loop().AddHook(FramePhase::Render, this, [this] { DrawFrame(); }, /*while_suspended=*/true);
}

SdlRenderer::SdlRenderer(Engine& engine, OffscreenTarget& target, bool hook_render)
    : SdlRenderer(engine, target.renderer(), hook_render) {
  offscreen_pixels_ = target.surface();
}

SdlRenderer::~SdlRenderer() {
  engine_.loop().RemoveHooks(this);
  scaled_.Clear();
  for (auto& [path, t] : textures_)
    if (t) SDL_DestroyTexture(t);
  for (auto& [key, t] : levels_)
    if (t) SDL_DestroyTexture(t);
  for (auto& [key, s] : mesh_pictures_) SDL_FreeSurface(s);
  if (layer_texture_) SDL_DestroyTexture(layer_texture_);
  if (kept_texture_) SDL_DestroyTexture(kept_texture_);
}

SDL_Texture* SdlRenderer::GetTexture(const std::string& path) {
  if (path.empty()) return nullptr;
  if (auto it = textures_.find(path); it != textures_.end()) return it->second;
  SDL_Texture* t = nullptr;
  // The header first: a picture claiming absurd dimensions is refused before SDL_image allocates them.
  std::string refused;
  if (!ReadPngSize(path, refused)) {
    Log::Error("Cannot load the picture " + path + ": " + refused);
    textures_[path] = nullptr;
    return nullptr;
  }
  if (SDL_Surface* surface = LoadPicture(path)) {
    const bool opaque = IsOpaque(surface);
    // Pictures with alpha become ARGB8888, the frame's own layout: the software renderer blends those
    // with its SIMD blitter, about twice as fast as from the RGBA bytes a PNG decodes to.
    if (!opaque && surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
      if (SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0)) {
        SDL_FreeSurface(surface);
        surface = argb;
      }
    }
    t = SDL_CreateTextureFromSurface(target_, surface);
    if (t && opaque) opaque_textures_.insert(t);
    SDL_FreeSurface(surface);
  }
  if (!t) {
    Log::Error("Cannot load the picture " + path + ": " + IMG_GetError());
  } else {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    texture_paths_[t] = path;
  }
  textures_[path] = t;  // a failure is remembered too, so it is reported once
  return t;
}

SDL_Texture* SdlRenderer::GetTextureLevel(const std::string& path, int level) {
  SDL_Texture* full = GetTexture(path);
  if (level <= 0 || !full) return full;
  if (auto it = levels_.find({path, level}); it != levels_.end()) return it->second ? it->second : full;
  SDL_Texture* t = nullptr;
  if (SDL_Surface* surface = LoadPicture(path)) {
    for (int i = 0; i < level && surface; ++i) {
      SDL_Surface* half = HalveSurface(surface);
      SDL_FreeSurface(surface);
      surface = half;
    }
    if (surface) {
      t = SDL_CreateTextureFromSurface(target_, surface);
      SDL_FreeSurface(surface);
    }
  }
  if (t) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  }
  levels_[{path, level}] = t;
  return t ? t : full;
}

bool SdlRenderer::IsOpaque(SDL_Surface* surface) {
  if (!SDL_ISPIXELFORMAT_ALPHA(surface->format->format) && !surface->format->palette) return true;
  // Four-byte pixels (what a PNG with alpha decodes to) are read where they are: a converted copy of a
  // full-screen picture is most of its load's time and memory.
  const SDL_PixelFormat* f = surface->format;
  if (f->BytesPerPixel == 4 && f->Amask != 0 && !SDL_MUSTLOCK(surface) && !SDL_HasColorKey(surface)) {
    for (int y = 0; y < surface->h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
      for (int x = 0; x < surface->w; ++x)
        if ((row[x] & f->Amask) != f->Amask) return false;
    }
    return true;
  }
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return false;
  bool opaque = true;
  SDL_LockSurface(argb);
  for (int y = 0; y < argb->h && opaque; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < argb->w; ++x)
      if ((row[x] >> 24) != 0xFF) {
        opaque = false;
        break;
      }
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return opaque;
}

SdlRenderer::Affine SdlRenderer::NodeToScreen(const Node& node) const {
  Vec2 o = view_.WorldToScreen(node.LocalToWorld({0, 0, 0}));
  Vec2 x = view_.WorldToScreen(node.LocalToWorld({1, 0, 0})) - o;
  Vec2 y = view_.WorldToScreen(node.LocalToWorld({0, 1, 0})) - o;
  return {x.x, x.y, y.x, y.y, o.x, o.y};
}

void SdlRenderer::DrawFrame() {
  Draw();
  SDL_RenderPresent(target_);
}

void SdlRenderer::Draw() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(target_, &w, &h);
  frame_w_ = w, frame_h_ = h;
  frame_pixels_ = FramePixels();
  view_ = MainView(w, h);
  Color bg{0, 0, 0, 1};
  if (Camera* cam = Camera::main()) bg = cam->background;
  background_ = ToSdl(bg, 1);
  scaled_.BeginFrame();
  clear_pending_ = true;
  SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
  // Only a software target keeps its pixels as drawn, and draws slowly enough to gain.
  listing_ = shortcuts_ && cpu_meshes_;
  if (!listing_) kept_frame_ = false;
  frame_.Clear();
  {
    DispatchScope scope(engine_);
    for (Scene* scene : engine_.scenes().LoadedScenes())
      for (size_t i = 0; i < scene->root_count(); ++i) DrawNode(*scene->root(i), GroupState{}, std::nullopt);
  }
  // Views the services show over the game (advertisements, toasts) come above every scene.
  SdlOverlayPainter overlay(*this, w, h);
  Overlays::Of(engine_).DrawAll(overlay);
  if (listing_) {
    listing_ = false;
    DrawListedFrame(w, h);
    std::swap(frame_, last_frame_);
    return;
  }
  ClearUnder();  // an empty frame is the background colour
}

void SdlRenderer::DrawListedFrame(int w, int h) {
  const SDL_Rect frame{0, 0, w, h};
  // A window's pixels are made again when SDL remakes its surface (a resize, say): nothing is kept then.
  const void* kept_pixels = frame_pixels_ ? frame_pixels_->pixels : nullptr;
  const bool kept = kept_frame_ && kept_frame_w_ == w && kept_frame_h_ == h && kept_pixels == kept_frame_pixels_ &&
                    std::memcmp(&kept_frame_background_, &background_, sizeof background_) == 0;
  kept_frame_pixels_ = kept_pixels;
  damage_ = kept ? FindDamage(frame_, last_frame_, frame) : std::vector<SDL_Rect>{frame};
  kept_frame_ = true;
  kept_frame_w_ = w, kept_frame_h_ = h;
  kept_frame_background_ = background_;
  // The opening's fans that match the last frame's.
  size_t opening = 0;
  while (opening < frame_.size() && !frame_[opening].mesh) ++opening;
  size_t same = 0;
  while (same < opening && same < last_opening_ && frame_.Same(same, last_frame_, same)) ++same;
  last_opening_ = opening;
  if (damage_.empty()) return;  // the frame shows exactly this one already

  const bool from_kept = DrawKeptOpening(same, w, h);
  clear_pending_in_.assign(damage_.size(), 1);
  if (from_kept) {
    SDL_SetTextureBlendMode(kept_texture_, SDL_BLENDMODE_NONE);
    for (size_t r = 0; r < damage_.size(); ++r) {
      SetClip(damage_[r]);
      SDL_RenderCopy(target_, kept_texture_, nullptr, nullptr);
      clear_pending_in_[r] = 0;
    }
  }
  for (size_t i = from_kept ? same : 0; i < frame_.size(); ++i) {
    const DrawList::Op& op = frame_[i];
    bool rasterised = false, layer_ready = false;
    for (size_t r = 0; r < damage_.size(); ++r) {
      if (!SDL_HasIntersection(&op.bounds, &damage_[r])) continue;
      SetClip(damage_[r]);
      clear_pending_ = clear_pending_in_[r] != 0;
      if (!op.mesh) {
        DrawFanNow(op.texture, frame_.points(op), frame_.uvs(op), op.color);
      } else {
        // A mesh is drawn into its layer once, whatever number of rectangles it reaches.
        if (!rasterised) layer_ready = RasteriseMesh(op.picture, frame_.vertices(op), frame_.indices(op), op.bounds);
        rasterised = true;
        if (layer_ready) {
          ClearUnder();
          CopyLayer(op.bounds);
        }
      }
      clear_pending_in_[r] = clear_pending_ ? 1 : 0;
    }
  }
  for (size_t r = 0; r < damage_.size(); ++r) {
    if (!clear_pending_in_[r]) continue;
    SetClip(damage_[r]);
    clear_pending_ = true;
    ClearUnder();  // nothing was drawn over it: the background colour
  }
  ClearClip();
}

void SdlRenderer::SetClip(const SDL_Rect& rect) {
  if (clipped_ && std::memcmp(&clip_, &rect, sizeof rect) == 0) return;
  clipped_ = true;
  clip_ = rect;
  SDL_RenderSetClipRect(target_, &clip_);
}

void SdlRenderer::ClearClip() {
  if (!clipped_) return;
  clipped_ = false;
  SDL_RenderSetClipRect(target_, nullptr);
}

void SdlRenderer::ClearUnder(const SDL_FRect& area, bool opaque) {
  if (!clear_pending_) return;
  clear_pending_ = false;
  if (shortcuts_ && opaque) {
    // The software renderer writes whole pixels from the rect truncated to integers, a GPU the pixels
    // whose centres are inside it: the rect must cover the frame either way.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(target_, &w, &h);
    const int x0 = int(area.x), y0 = int(area.y);
    if (area.x <= 0 && area.y <= 0 && area.x + area.w >= float(w) && area.y + area.h >= float(h) && x0 <= 0 &&
        y0 <= 0 && x0 + int(area.w) >= w && y0 + int(area.h) >= h)
      return;
  }
  SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(target_, background_.r, background_.g, background_.b, 255);
  // A clear ignores the clip; a fill of the clip writes the same pixels within it.
  if (clipped_)
    SDL_RenderFillRect(target_, &clip_);
  else
    SDL_RenderClear(target_);
  SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
}


SdlRenderer::Role SdlRenderer::RoleOf(const Component& c) {
  auto [it, fresh] = roles_.try_emplace(&typeid(c), Role::Other);
  if (!fresh) return it->second;
  // What a type can be cast to is fixed, so each type is asked once; drawables first, as they draw.
  const Component* p = &c;
  Role role = Role::Other;
  if (dynamic_cast<const Image*>(p)) role = Role::Image;
  else if (dynamic_cast<const RawImage*>(p)) role = Role::RawImage;
  else if (dynamic_cast<const Text*>(p)) role = Role::Text;
  else if (dynamic_cast<const SpriteRenderer*>(p)) role = Role::Sprite;
  else if (dynamic_cast<const MeshProvider*>(p)) role = Role::Mesh;
  else if (dynamic_cast<const RectTransform*>(p)) role = Role::Rect;
  else if (dynamic_cast<const Canvas*>(p)) role = Role::Canvas;
  else if (dynamic_cast<const CanvasGroup*>(p)) role = Role::Group;
  it->second = role;
  return role;
}

void SdlRenderer::DrawNode(const Node& node, GroupState groups, const std::optional<Rect>& parent_layout) {
  if (!node.IsAlive() || !node.active_in_hierarchy()) return;
  const RectTransform* rt = nullptr;
  const Canvas* canvas = nullptr;
  bool grouped = false;
  for (auto& owned : node.components()) {
    if (!owned->IsAlive()) continue;
    switch (RoleOf(*owned)) {
      case Role::Rect:
        if (!rt) rt = static_cast<const RectTransform*>(owned.get());
        break;
      case Role::Canvas:
        if (!canvas) canvas = static_cast<const Canvas*>(owned.get());
        break;
      case Role::Group:
        grouped = true;
        break;
      default:
        break;
    }
  }
  // A rect lays out (writes its node's position) only when read. Pictures read their own rect, but a
  // skeleton or sprite below a rect reads none, and would draw where its parent last was laid out:
  // so every rect is laid out here, parents first, before anything under it is drawn; the children
  // are laid out in what this node lays out (its canvas, else its rect).
  std::optional<Rect> rect;
  if (rt) rect = rt->LayOut(parent_layout);
  std::optional<Rect> layout = canvas ? std::optional<Rect>(canvas->rect()) : rect;
  if (grouped) groups = ApplyGroups(node, groups);
  float alpha = groups.alpha;
  for (auto& owned : node.components()) {
    Component* c = owned.get();
    if (!c->IsAlive() || !c->IsActiveAndEnabled()) continue;
    if (alpha <= 0) break;
    switch (RoleOf(*c)) {
      case Role::Image:
        if (rect) DrawImage(*static_cast<Image*>(c), *rect, alpha);
        break;
      case Role::RawImage:
        if (rect) DrawRawImage(*static_cast<RawImage*>(c), *rect, alpha);
        break;
      case Role::Text:
        if (rect) DrawText(*static_cast<Text*>(c), *rect, alpha);
        break;
      case Role::Sprite:
        DrawSprite(*static_cast<SpriteRenderer*>(c), alpha);
        break;
      case Role::Mesh:
        DrawMesh(node, *dynamic_cast<MeshProvider*>(c), alpha);
        break;
      default:
        break;
    }
  }
  // A group at alpha 0 hides its subtree unless a child group ignores it.
  for (auto& child : node.children()) DrawNode(*child, groups, layout);
}

SdlRenderer::QuadPlan SdlRenderer::PlanQuad(SDL_Texture* texture, std::span<const SDL_FPoint> p,
                                            std::span<const SDL_FPoint> uv, SDL_Color c) {
  QuadPlan plan;
  // Points run bottom-left, bottom-right, top-right, top-left on screen (y down).
  auto same = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
  if (p.size() != 4 || !same(p[0].y, p[1].y) || !same(p[2].y, p[3].y) || !same(p[0].x, p[3].x) ||
      !same(p[1].x, p[2].x) || p[1].x <= p[0].x || p[0].y <= p[3].y)
    return plan;
  plan.dst = {p[0].x, p[3].y, p[1].x - p[0].x, p[0].y - p[3].y};
  // Blending at alpha 0 leaves every pixel as it was (invisible drop targets and hit areas).
  if (shortcuts_ && c.a == 0) {
    plan.kind = QuadPlan::Kind::Skip;
    return plan;
  }
  if (!texture) {
    plan.kind = QuadPlan::Kind::Fill;
    return plan;
  }
  // Only an unflipped, unrotated part of the texture can be a plain copy.
  if (!same(uv[0].y, uv[1].y) || !same(uv[2].y, uv[3].y) || !same(uv[0].x, uv[3].x) || !same(uv[1].x, uv[2].x) ||
      uv[1].x <= uv[0].x || uv[0].y <= uv[3].y)
    return plan;
  plan.kind = QuadPlan::Kind::Copy;
  int tw = 0, th = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
  plan.src = {int(std::lround(uv[0].x * tw)), int(std::lround(uv[3].y * th)), int(std::lround((uv[1].x - uv[0].x) * tw)),
              int(std::lround((uv[0].y - uv[3].y) * th))};
  // An opaque picture drawn at full alpha needs no blending: a plain copy, about twice as fast in the
  // software renderer (a full-screen background is most of a frame).
  plan.plain = c.a == 255 && opaque_textures_.count(texture) > 0;
  plan.texture = texture;
  // The software renderer copies whole pixels of the rect truncated to integers; a copy already at
  // that size is drawn from its top-left pixel without scaling.
  if (SDL_Texture* scaled = shortcuts_ ? ScaledCopy(texture, plan.src, int(plan.dst.w), int(plan.dst.h)) : nullptr) {
    plan.texture = scaled;
    plan.whole = true;
    plan.src = {0, 0, int(plan.dst.w), int(plan.dst.h)};
    plan.dst.w = std::trunc(plan.dst.w);
    plan.dst.h = std::trunc(plan.dst.h);
  }
  return plan;
}

bool SdlRenderer::DrawAxisAlignedQuad(SDL_Texture* texture, std::span<const SDL_FPoint> p,
                                      std::span<const SDL_FPoint> uv, SDL_Color c) {
  const QuadPlan plan = PlanQuad(texture, p, uv, c);
  switch (plan.kind) {
    case QuadPlan::Kind::NotOne:
      return false;
    case QuadPlan::Kind::Skip:
      return true;
    case QuadPlan::Kind::Fill:
      ClearUnder(plan.dst, c.a == 255);
      SDL_SetRenderDrawColor(target_, c.r, c.g, c.b, c.a);
      SDL_RenderFillRectF(target_, &plan.dst);
      return true;
    case QuadPlan::Kind::Copy:
      break;
  }
  ClearUnder(plan.dst, plan.plain);
  SDL_SetTextureColorMod(plan.texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(plan.texture, c.a);
  SDL_SetTextureBlendMode(plan.texture, plan.plain ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_RenderCopyF(target_, plan.texture, plan.whole ? nullptr : &plan.src, &plan.dst);
  return true;
}

bool SdlRenderer::ExactWhenClipped(SDL_Texture* texture, std::span<const SDL_FPoint> points,
                                   std::span<const SDL_FPoint> uvs, SDL_Color c) {
  const QuadPlan plan = PlanQuad(texture, points, uvs, c);
  switch (plan.kind) {
    case QuadPlan::Kind::NotOne:  // triangles: SDL steps their edges from the triangle, not the clip
    case QuadPlan::Kind::Skip:
    case QuadPlan::Kind::Fill:
      return true;
    case QuadPlan::Kind::Copy:
      break;
  }
  // SDL copies without scaling when the part is as large as the rect truncated to whole pixels; a
  // scaled copy through a clip starts its sampling from the clipped corner and may take other texels.
  return plan.whole || (plan.src.w == int(plan.dst.w) && plan.src.h == int(plan.dst.h));
}

void SdlRenderer::DrawFan(SDL_Texture* texture, std::span<const SDL_FPoint> points, std::span<const SDL_FPoint> uvs,
                          Color color) {
  if (points.size() < 3 || uvs.size() < points.size()) return;
  const SDL_Color c = ToSdl(color, 1);
  if (listing_) {
    frame_.AddFan(texture, points, uvs.first(points.size()), c, FanBounds(points), ExactWhenClipped(texture, points, uvs, c));
    return;
  }
  DrawFanNow(texture, points, uvs, c);
}

bool SdlRenderer::DrawKeptOpening(size_t n, int w, int h) {
  if (n == 0) return false;
  int kept_w = 0, kept_h = 0;
  if (kept_texture_) SDL_QueryTexture(kept_texture_, nullptr, nullptr, &kept_w, &kept_h);
  const bool same_background = kept_background_.r == background_.r && kept_background_.g == background_.g &&
                               kept_background_.b == background_.b;
  if (kept_texture_ && kept_w == w && kept_h == h && same_background && kept_.SameAs(frame_, n)) return true;
  // One fan is drawn as fast as its copy: worth keeping from two on.
  if (n < 2) {
    kept_.Clear();
    return false;
  }
  if (kept_texture_ && (kept_w != w || kept_h != h)) {
    SDL_DestroyTexture(kept_texture_);
    kept_texture_ = nullptr;
  }
  SDL_Window* window = SDL_RenderGetWindow(target_);
  const Uint32 format = window ? SDL_GetWindowPixelFormat(window) : SDL_PIXELFORMAT_ARGB8888;
  if (!kept_texture_ && SDL_BYTESPERPIXEL(format) == 4)
    kept_texture_ = SDL_CreateTexture(target_, format, SDL_TEXTUREACCESS_TARGET, w, h);
  ClearClip();
  if (!kept_texture_ || SDL_SetRenderTarget(target_, kept_texture_) != 0) {
    kept_.Clear();
    return false;
  }
  SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
  clear_pending_ = true;
  for (size_t i = 0; i < n; ++i) DrawFanNow(frame_[i].texture, frame_.points(frame_[i]), frame_.uvs(frame_[i]), frame_[i].color);
  ClearUnder();
  SDL_SetRenderTarget(target_, nullptr);
  SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
  kept_.AssignPrefix(frame_, n);
  kept_background_ = background_;
  clear_pending_ = true;  // the frame itself is still as it was
  return true;
}


void SdlRenderer::DrawFanNow(SDL_Texture* texture, std::span<const SDL_FPoint> points, std::span<const SDL_FPoint> uvs,
                             SDL_Color c) {
  // The software renderer fills and copies rectangles far faster than it rasterises triangles.
  if (DrawAxisAlignedQuad(texture, points, uvs, c)) return;
  if (shortcuts_ && c.a == 0) return;
  ClearUnder();
  vertices_.clear();
  indices_.clear();
  for (size_t i = 0; i < points.size(); ++i) vertices_.push_back({points[i], c, uvs[i]});
  for (int i = 1; i + 1 < int(points.size()); ++i) {
    indices_.push_back(0);
    indices_.push_back(i);
    indices_.push_back(i + 1);
  }
  SDL_RenderGeometry(target_, texture, vertices_.data(), int(vertices_.size()), indices_.data(), int(indices_.size()));
}

void SdlRenderer::DrawImage(const Image& image, Rect r, float alpha) {
  Affine to_screen = NodeToScreen(*image.node());
  auto sprite = image.sprite_asset();
  SDL_Texture* texture = sprite ? GetTexture(sprite->path) : nullptr;
  if (image.preserve_aspect && sprite && r.width > 0 && r.height > 0) {
    float aspect = float(sprite->width) / float(sprite->height);
    Vec2 c = r.center();
    if (r.width / r.height > aspect)
      r = {c.x - r.height * aspect * 0.5f, r.y, r.height * aspect, r.height};
    else
      r = {r.x, c.y - r.width / aspect * 0.5f, r.width, r.width / aspect};
  }
  std::span<const Vec2> shape = kWholeRect;
  if (image.type == ImageType::Filled) {
    shape_ = FillOutline(image.fill_method, image.fill_origin, image.fill_amount, image.fill_clockwise);
    shape = shape_;
  }
  MapToRect(r, shape, local_, uvs_);
  points_.clear();
  for (Vec2 p : local_) points_.push_back(to_screen.Apply(p));
  Color col = image.TintedColor();
  col.a *= alpha;
  DrawFan(texture, points_, uvs_, col);
}

void SdlRenderer::DrawRawImage(const RawImage& image, const Rect& r, float alpha) {
  Affine to_screen = NodeToScreen(*image.node());
  SDL_Texture* texture = GetTexture(image.texture);
  MapToRect(r, kWholeRect, local_, uvs_);
  const Rect& uv = image.uv_rect;
  points_.clear();
  for (size_t i = 0; i < local_.size(); ++i) {
    points_.push_back(to_screen.Apply(local_[i]));
    Vec2 n = kWholeRect[i];
    uvs_[i] = {uv.x + n.x * uv.width, 1 - (uv.y + n.y * uv.height)};
  }
  Color col = image.TintedColor();
  col.a *= alpha;
  DrawFan(texture, points_, uvs_, col);
}

void SdlRenderer::DrawText(const Text& text, const Rect& r, float alpha) {
  if (text.text.empty() || !fonts_.ok()) return;
  Affine to_screen = NodeToScreen(*text.node());
  float s = to_screen.scale();  // pixels per local unit
  if (s <= 0) return;
  int pixel_size = std::max(1, int(std::lround(text.font_size * s)));
  std::u32string all = DecodeUtf8(text.text);
  std::vector<std::u32string> lines(1);
  for (char32_t ch : all) {
    if (ch == U'\n')
      lines.emplace_back();
    else
      lines.back().push_back(ch);
  }
  float line_height = fonts_.LineSkip(pixel_size) / s;
  float total = line_height * lines.size();
  int column = int(text.alignment) % 3, row = int(text.alignment) / 3;
  float top = row == 0 ? r.y_max() : row == 1 ? r.center().y + total * 0.5f : r.y_min() + total;
  Color col = text.TintedColor();
  col.a *= alpha;
  for (const auto& line : lines) {
    float width = 0;
    for (char32_t ch : line)
      if (auto* g = fonts_.GetGlyph(pixel_size, ch, text.text)) width += g->advance / s;
    float pen = column == 0 ? r.x_min() : column == 1 ? r.center().x - width * 0.5f : r.x_max() - width;
    for (char32_t ch : line) {
      const FontCache::Glyph* g = fonts_.GetGlyph(pixel_size, ch, text.text);
      if (!g) continue;
      if (g->texture) {
        float left = pen + g->offset_x / s, right = left + g->width / s, bottom = top - g->height / s;
        const SDL_FPoint points[] = {to_screen.Apply({left, bottom}), to_screen.Apply({right, bottom}),
                                     to_screen.Apply({right, top}), to_screen.Apply({left, top})};
        constexpr SDL_FPoint kGlyphUvs[] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        DrawFan(g->texture, points, kGlyphUvs, col);
      }
      pen += g->advance / s;
    }
    top -= line_height;
  }
}

void SdlRenderer::DrawSprite(const SpriteRenderer& sprite, float alpha) {
  auto asset = LoadSprite(engine_.resources(), sprite.sprite);
  if (!asset) return;
  float ppu = asset->pixels_per_unit > 0 ? asset->pixels_per_unit : 100;
  float hw = asset->width / ppu * 0.5f, hh = asset->height / ppu * 0.5f;
  Affine to_screen = NodeToScreen(*sprite.node());
  float u0 = sprite.flip_x ? 1.0f : 0.0f, u1 = 1 - u0, v0 = sprite.flip_y ? 0.0f : 1.0f, v1 = 1 - v0;
  const SDL_FPoint points[] = {to_screen.Apply({-hw, -hh}), to_screen.Apply({hw, -hh}), to_screen.Apply({hw, hh}),
                               to_screen.Apply({-hw, hh})};
  const SDL_FPoint uvs[] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  Color col = sprite.color;
  col.a *= alpha;
  DrawFan(GetTexture(asset->path), points, uvs, col);
}

void SdlRenderer::DrawMesh(const Node& node, const MeshProvider& mesh, float alpha) {
  Affine to_screen = NodeToScreen(node);
  for (const MeshBatch& batch : mesh.Mesh()) {
    int n = int(batch.vertices.size());
    bool valid = batch.indices.size() % 3 == 0;
    for (int i : batch.indices) valid = valid && i >= 0 && i < n;
    if (!valid) {
      Log::Error("Mesh of " + node.name() + " has a triangle index out of range; batch skipped");
      continue;
    }
    vertices_.clear();
    for (const MeshVertex& v : batch.vertices)
      vertices_.push_back({to_screen.Apply(v.position), ToSdl(v.color, alpha), {v.uv.x, v.uv.y}});
    if (shortcuts_ && Invisible(vertices_)) continue;
    // A missing picture draws nothing, not a white shape.
    auto asset = batch.sprite.empty() ? nullptr : LoadSprite(engine_.resources(), batch.sprite);
    if (!batch.sprite.empty() && !asset) continue;
    const int level = asset ? MeshLevel(*asset, vertices_, batch.indices) : 0;
    if (cpu_meshes_) {
      const SDL_Surface* picture = asset ? MeshPicture(asset->path, level) : nullptr;
      if (asset && !picture) continue;
      if (listing_)
        frame_.AddMesh(picture, vertices_, batch.indices, MeshBounds(vertices_));
      else
        DrawMeshOnCpu(picture, vertices_, batch.indices);
      continue;
    }
    SDL_Texture* texture = asset ? GetTextureLevel(asset->path, level) : nullptr;
    if (asset && !texture) continue;
    ClearUnder();
    SDL_RenderGeometry(target_, texture, vertices_.data(), n, batch.indices.data(), int(batch.indices.size()));
  }
}

SDL_Rect SdlRenderer::PixelsCovered(float x0, float y0, float x1, float y1, int margin) const {
  // Cut to the frame; what is not a number covers nothing.
  const float left = std::max(0.0f, std::floor(x0) - float(margin)), top = std::max(0.0f, std::floor(y0) - float(margin));
  const float right = std::min(float(frame_w_), std::ceil(x1) + 1), bottom = std::min(float(frame_h_), std::ceil(y1) + 1);
  if (!(left < right && top < bottom)) return {0, 0, 0, 0};
  return {int(left), int(top), int(right - left), int(bottom - top)};
}

SDL_Rect SdlRenderer::MeshBounds(std::span<const SDL_Vertex> vertices) const {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const SDL_Vertex& v : vertices) {
    x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
    y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
  }
  return PixelsCovered(x0, y0, x1, y1, 0);
}

SDL_Rect SdlRenderer::FanBounds(std::span<const SDL_FPoint> points) const {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const SDL_FPoint& p : points) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  // A pixel of margin: rects are truncated to whole pixels and triangles take the pixels whose
  // centres they cover.
  return PixelsCovered(x0, y0, x1, y1, 1);
}

void SdlRenderer::DrawMeshOnCpu(const SDL_Surface* picture, std::span<const SDL_Vertex> vertices,
                                std::span<const int> indices) {
  const SDL_Rect bounds = MeshBounds(vertices);
  if (bounds.w <= 0 || !RasteriseMesh(picture, vertices, indices, bounds)) return;
  ClearUnder();
  CopyLayer(bounds);
}

bool SdlRenderer::RasteriseMesh(const SDL_Surface* picture, std::span<const SDL_Vertex> vertices,
                                std::span<const int> indices, const SDL_Rect& bounds) {
  // The layer covers the batch's pixels within the frame.
  if (bounds.w <= 0 || bounds.h <= 0) return false;
  layer_.Begin(bounds);
  layer_.Draw(vertices, indices, picture);
  if (frame_pixels_) return true;  // blended straight from the layer
  const uint32_t* pixels = layer_.Finish();
  if (!layer_texture_ || layer_w_ < bounds.w || layer_h_ < bounds.h) {
    if (layer_texture_) SDL_DestroyTexture(layer_texture_);
    layer_w_ = std::max(layer_w_, bounds.w);
    layer_h_ = std::max(layer_h_, bounds.h);
    layer_texture_ = SDL_CreateTexture(target_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, layer_w_, layer_h_);
    if (!layer_texture_) {
      Log::Error(std::string("Cannot make the texture meshes are drawn through: ") + SDL_GetError());
      layer_w_ = layer_h_ = 0;
      return false;
    }
    SDL_SetTextureBlendMode(layer_texture_, SDL_BLENDMODE_BLEND);
  }
  const SDL_Rect part{0, 0, bounds.w, bounds.h};
  SDL_UpdateTexture(layer_texture_, &part, pixels, bounds.w * int(sizeof(uint32_t)));
  return true;
}

void SdlRenderer::CopyLayer(const SDL_Rect& bounds) {
  if (frame_pixels_) {
    SDL_Rect part = bounds;
    if (clipped_ && !SDL_IntersectRect(&bounds, &clip_, &part)) return;
    SDL_RenderFlush(target_);  // what SDL still holds back lands before the layer
    layer_.BlendOnto(static_cast<uint8_t*>(frame_pixels_->pixels), frame_pixels_->pitch, part);
    return;
  }
  const SDL_Rect part{0, 0, bounds.w, bounds.h};
  SDL_RenderCopy(target_, layer_texture_, &part, &bounds);
}

SDL_Surface* SdlRenderer::FramePixels() {
  SDL_Surface* frame = offscreen_pixels_;
  SDL_Window* window = frame ? nullptr : SDL_RenderGetWindow(target_);
  if (window && cpu_meshes_ && !SDL_GetRenderTarget(target_)) frame = SDL_GetWindowSurface(window);
  if (!frame || SDL_MUSTLOCK(frame)) return nullptr;
  // The layer blends in ARGB order; a frame of another order (a browser's canvas is XBGR) is drawn
  // through the layer's texture, which SDL converts.
  if (frame->format->format != SDL_PIXELFORMAT_ARGB8888 && frame->format->format != SDL_PIXELFORMAT_RGB888) return nullptr;
  if (frame->w != frame_w_ || frame->h != frame_h_) return nullptr;
  return frame;
}

const SDL_Surface* SdlRenderer::MeshPicture(const std::string& path, int level) {
  auto [it, fresh] = mesh_pictures_.try_emplace({path, level}, nullptr);
  if (!fresh) return it->second;
  SDL_Surface* surface = LoadPicture(path);
  if (!surface) Log::Error("Cannot load the picture " + path + ": " + IMG_GetError());
  for (int i = 0; i < level && surface; ++i) {
    SDL_Surface* half = HalveSurface(surface);
    SDL_FreeSurface(surface);
    surface = half;
  }
  SDL_Surface* argb = surface ? SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  SDL_FreeSurface(surface);
  if (argb) {
    // Premultiplied once here, so the layer filters and blends without doing it per pixel.
    for (int y = 0; y < argb->h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(argb->pixels) + y * argb->pitch);
      for (int x = 0; x < argb->w; ++x) {
        const uint32_t p = row[x], a = p >> 24;
        auto times_a = [a](uint32_t c) { return (c * a + 127) / 255; };
        row[x] = a << 24 | times_a(p >> 16 & 255) << 16 | times_a(p >> 8 & 255) << 8 | times_a(p & 255);
      }
    }
  }
  it->second = argb;
  return argb;
}

int SdlRenderer::MeshLevel(const Sprite& asset, const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices) {
  // Texels per pixel from the batch's largest triangle: its area in the picture over its area on screen.
  float texels = 0, pixels = 0;
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const SDL_Vertex &a = vertices[size_t(indices[i])], &b = vertices[size_t(indices[i + 1])], &c = vertices[size_t(indices[i + 2])];
    const float screen = std::fabs((b.position.x - a.position.x) * (c.position.y - a.position.y) -
                                   (b.position.y - a.position.y) * (c.position.x - a.position.x));
    if (screen <= pixels) continue;
    pixels = screen;
    texels = std::fabs((b.tex_coord.x - a.tex_coord.x) * (c.tex_coord.y - a.tex_coord.y) -
                       (b.tex_coord.y - a.tex_coord.y) * (c.tex_coord.x - a.tex_coord.x)) *
             float(asset.width) * float(asset.height);
  }
  constexpr int kMostHalvings = 4;
  return pixels > 0 ? DetailLevel(std::sqrt(texels / pixels), kMostHalvings) : 0;
}

SDL_Texture* SdlRenderer::ScaledCopy(SDL_Texture* texture, const SDL_Rect& src, int w, int h) {
  auto it = texture_paths_.find(texture);
  if (it == texture_paths_.end()) return nullptr;
  return scaled_.Get(texture, it->second, src, w, h, opaque_textures_.count(texture) > 0);
}

bool SdlRenderer::SaveSnapshot(const std::string& path) {
  // Drawing again gives the frame as it was shown (nothing changed since) and works on any back-end,
  // where reading a window's buffer after it was presented may not.
  Draw();
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(target_, &w, &h);
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!shot) {
    Log::Error(std::string("Snapshot failed: ") + SDL_GetError());
    return false;
  }
  bool ok = SDL_RenderReadPixels(target_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0 &&
            IMG_SavePNG(shot, path.c_str()) == 0;
  if (!ok) Log::Error("Snapshot to " + path + " failed: " + SDL_GetError());
  SDL_FreeSurface(shot);
  return ok;
}

}  // namespace engine

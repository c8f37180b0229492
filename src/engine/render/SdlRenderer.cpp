// Replaying a frame's draw list with SDL: every fan becomes triangles through SDL_RenderGeometry
// (rotation, scale and exact fills need no special cases) unless it is a plain rectangle, which the
// software renderer fills and copies far faster.
#include "engine/render/SdlRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/draw/Damage.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "engine/render/ListPainter.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/Overlay.h"
#include "engine/render/TextureLevels.h"
#include "engine/ui/Sprite.h"

namespace engine {
namespace {

SDL_Color ToSdl(Rgba8 c) { return {c.r, c.g, c.b, c.a}; }
SDL_Rect ToSdl(const PixelBox& b) { return {b.x, b.y, b.w, b.h}; }
PixelBox FromSdl(const SDL_Rect& r) { return {r.x, r.y, r.w, r.h}; }

void ToSdlVertices(std::span<const DrawVertex> vertices, std::vector<SDL_Vertex>& out) {
  out.clear();
  for (const DrawVertex& v : vertices)
    out.push_back({{v.position.x, v.position.y}, ToSdl(v.color), {v.tex_coord.x, v.tex_coord.y}});
}

int MeshWorkers(Engine& engine) {
  const std::string value = engine.settings().Get("Render.meshWorkers");
  if (value.empty()) return WorkerPool::DefaultWorkers();
  char* end = nullptr;
  const long n = std::strtol(value.c_str(), &end, 10);
  if (*end != '\0' || n < 0) {
    Log::Warning("Render.meshWorkers '" + value + "' is not a count of threads; choosing from the cores");
    return WorkerPool::DefaultWorkers();
  }
  return int(std::min<long>(n, WorkerPool::kMostWorkers));
}

std::string FontOverride(Engine& engine) {
  if (const char* env = std::getenv("MIXSTAGE_FONT"); env && *env) return env;
  return engine.settings().Get("Render.font");
}

// The bytes of pictures kept resident. What a frame draws is kept whatever this says (a stage's art is
// about 21 MB), so this is how much of what screens no longer show may stay: a little, so a session
// through every theme holds about what one theme does.
size_t TextureBudget(Engine& engine) {
  constexpr size_t kDefaultMb = 8;
  const std::string set = engine.settings().Get("Render.texture_budget_mb");
  size_t mb = kDefaultMb;
  if (!set.empty()) {
    const auto [end, error] = std::from_chars(set.data(), set.data() + set.size(), mb);
    if (error != std::errc{} || end != set.data() + set.size()) {
      Log::Warning("Render.texture_budget_mb is not a whole number of megabytes: " + set + "; it stays " +
                   std::to_string(kDefaultMb));
      mb = kDefaultMb;
    }
  }
  return mb << 20;
}

}  // namespace

SdlRenderer::SdlRenderer(Engine& engine, SDL_Renderer* target, bool hook_render)
    : engine_(engine),
      target_(target),
      textures_(target),
      fonts_(target, textures_, FindUiFont(FontOverride(engine))),
      scaled_(textures_),
      mesh_workers_(MeshWorkers(engine)) {
  SDL_RendererInfo info{};
  cpu_meshes_ = SDL_GetRendererInfo(target_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  textures_.set_budget(TextureBudget(engine));
  // A copy scaled from a picture goes with it: its ref would otherwise outlive what it was made from.
  textures_.set_on_evict([this](TextureRef picture) { scaled_.Forget(picture); });
  if (hook_render)
    engine_.loop().AddHook(
        FramePhase::Render, this, [this] { DrawFrame(); }, /*while_suspended=*/true);
}

SdlRenderer::SdlRenderer(Engine& engine, OffscreenTarget& target, bool hook_render)
    : SdlRenderer(engine, target.renderer(), hook_render) {
  offscreen_pixels_ = target.surface();
}

SdlRenderer::~SdlRenderer() {
  engine_.loop().RemoveHooks(this);
  scaled_.Clear();
  if (layer_texture_) SDL_DestroyTexture(layer_texture_);
  if (kept_texture_) SDL_DestroyTexture(kept_texture_);
}

TextureRef SdlRenderer::Resources::Picture(const std::string& path) { return r_.textures_.Picture(path); }

TextureRef SdlRenderer::Resources::MeshPicture(const std::string& sprite, std::span<const DrawVertex> vertices,
                                               std::span<const int> indices) {
  auto asset = LoadSprite(r_.engine_.resources(), sprite);
  if (!asset) return {};
  const int level = MeshLevel(*asset, vertices, indices);
  return r_.cpu_meshes_ ? r_.textures_.PremultipliedPixels(asset->path, level)
                        : r_.textures_.PictureLevel(asset->path, level);
}

int SdlRenderer::MeshLevel(const Sprite& asset, std::span<const DrawVertex> vertices, std::span<const int> indices) {
  // Texels per pixel from the batch's largest triangle: its area in the picture over its area on screen.
  float texels = 0, pixels = 0;
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const DrawVertex &a = vertices[size_t(indices[i])], &b = vertices[size_t(indices[i + 1])],
                     &c = vertices[size_t(indices[i + 2])];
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

void SdlRenderer::DrawFrame() {
  Draw();
  SDL_RenderPresent(target_);
}

void SdlRenderer::Draw() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(target_, &w, &h);
  frame_w_ = w, frame_h_ = h;
  frame_pixels_ = FramePixels();
  // The main camera is looked for once a frame: finding it walks every scene.
  const Camera* camera = Camera::main();
  view_ = camera ? camera->view() : CameraView{};
  view_.screen_width = w, view_.screen_height = h;
  Color bg{0, 0, 0, 1};
  if (camera) bg = camera->background;
  background_ = ToSdl(ToRgba8(bg));
  textures_.BeginFrame(engine_.time().real_time);
  scaled_.BeginFrame();
  clear_pending_ = true;
  SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
  // Only a software target keeps its pixels as drawn, and draws slowly enough to gain.
  const bool redraw_changes = shortcuts_ && cpu_meshes_;
  if (!redraw_changes) kept_frame_ = false;
  frame_.Clear();
  DrawContext context(frame_, resources_, w, h);
  context.omit_invisible = shortcuts_;
  {
    DispatchScope scope(engine_);
    layout_.Run(engine_);
    scene_draw_.List(engine_, view_, context);
  }
  // Views the services show over the game (advertisements, toasts) come above every scene.
  ListPainter overlay(context, w, h);
  Overlays::Of(engine_).DrawAll(overlay);
  if (!redraw_changes) {
    Replay();
    return;
  }
  MarkInexactOps();
  DrawListedFrame(w, h);
  std::swap(frame_, last_frame_);
}

void SdlRenderer::Replay() {
  for (size_t i = 0; i < frame_.size(); ++i) {
    const DrawList::Op& op = frame_[i];
    if (op.kind == DrawList::Kind::Fan) DrawFan(op.texture, frame_.points(op), frame_.uvs(op), op.color);
    else DrawMesh(op, frame_);
  }
  ClearUnder();  // an empty frame is the background colour
}

void SdlRenderer::MarkInexactOps() {
  for (size_t i = 0; i < frame_.size(); ++i) {
    const DrawList::Op& op = frame_[i];
    if (op.kind == DrawList::Kind::Fan)
      frame_.set_exact_when_clipped(i, ExactWhenClipped(op.texture, frame_.points(op), frame_.uvs(op), op.color));
  }
}

void SdlRenderer::DrawListedFrame(int w, int h) {
  const PixelBox frame{0, 0, w, h};
  // A window's pixels are made again when SDL remakes its surface (a resize, say): nothing is kept then.
  const void* kept_pixels = frame_pixels_ ? frame_pixels_->pixels : nullptr;
  const bool kept = kept_frame_ && kept_frame_w_ == w && kept_frame_h_ == h && kept_pixels == kept_frame_pixels_ &&
                    std::memcmp(&kept_frame_background_, &background_, sizeof background_) == 0;
  kept_frame_pixels_ = kept_pixels;
  damage_ = kept ? FindDamage(frame_, last_frame_, frame) : std::vector<PixelBox>{frame};
  kept_frame_ = true;
  kept_frame_w_ = w, kept_frame_h_ = h;
  kept_frame_background_ = background_;
  // The opening's fans that match the last frame's.
  size_t opening = 0;
  while (opening < frame_.size() && frame_[opening].kind == DrawList::Kind::Fan) ++opening;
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
  size_t meshes = 0;  // the meshes before op i, which is the slot a mesh keeps its layer in
  for (size_t i = 0; i < (from_kept ? same : 0); ++i) meshes += frame_[i].kind == DrawList::Kind::Mesh;
  DrawMeshLayersAhead(from_kept ? same : 0, meshes);
  for (size_t i = from_kept ? same : 0; i < frame_.size(); ++i) {
    const DrawList::Op& op = frame_[i];
    const size_t slot = op.kind == DrawList::Kind::Mesh ? meshes++ : kNoSlot;
    bool rasterised = false, layer_ready = false;
    for (size_t r = 0; r < damage_.size(); ++r) {
      if (!Overlap(op.bounds, damage_[r])) continue;
      SetClip(damage_[r]);
      clear_pending_ = clear_pending_in_[r] != 0;
      if (op.kind == DrawList::Kind::Fan) {
        DrawFan(op.texture, frame_.points(op), frame_.uvs(op), op.color);
      } else {
        // A mesh is drawn into its layer once, whatever number of rectangles it reaches.
        if (!rasterised)
          layer_ready = RasteriseMesh(textures_.pixels(op.texture), frame_.vertices(op), frame_.indices(op), op.bounds,
                                      slot, op.texture);
        rasterised = true;
        if (layer_ready) {
          ClearUnder();
          CopyLayer(op.bounds);
        }
      }
      clear_pending_in_[r] = clear_pending_ ? 1 : 0;
    }
  }
  kept_layers_.Keep(meshes);
  ahead_.clear();
  for (size_t r = 0; r < damage_.size(); ++r) {
    if (!clear_pending_in_[r]) continue;
    SetClip(damage_[r]);
    clear_pending_ = true;
    ClearUnder();  // nothing was drawn over it: the background colour
  }
  ClearClip();
}

void SdlRenderer::SetClip(const PixelBox& box) {
  const SDL_Rect rect = ToSdl(box);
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
  if (clipped_) SDL_RenderFillRect(target_, &clip_);
  else SDL_RenderClear(target_);
  SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
}

SdlRenderer::QuadPlan SdlRenderer::PlanQuad(TextureRef texture, std::span<const Vec2> p, std::span<const Vec2> uv,
                                            Rgba8 c) {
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
  SDL_Texture* picture = textures_.texture(texture);
  if (!picture) {
    plan.kind = QuadPlan::Kind::Fill;
    return plan;
  }
  // Only an unflipped, unrotated part of the texture can be a plain copy.
  if (!same(uv[0].y, uv[1].y) || !same(uv[2].y, uv[3].y) || !same(uv[0].x, uv[3].x) || !same(uv[1].x, uv[2].x) ||
      uv[1].x <= uv[0].x || uv[0].y <= uv[3].y)
    return plan;
  plan.kind = QuadPlan::Kind::Copy;
  int tw = 0, th = 0;
  SDL_QueryTexture(picture, nullptr, nullptr, &tw, &th);
  plan.src = {int(std::lround(uv[0].x * tw)), int(std::lround(uv[3].y * th)),
              int(std::lround((uv[1].x - uv[0].x) * tw)), int(std::lround((uv[0].y - uv[3].y) * th))};
  // An opaque picture drawn at full alpha needs no blending: a plain copy, about twice as fast in the
  // software renderer (a full-screen background is most of a frame).
  plan.plain = c.a == 255 && textures_.opaque(texture);
  plan.texture = picture;
  // The software renderer copies whole pixels of the rect truncated to integers; a copy already at
  // that size is drawn from its top-left pixel without scaling.
  if (shortcuts_ && textures_.has_copies(texture)) {
    if (const TextureRef scaled = scaled_.Get(texture, FromSdl(plan.src), int(plan.dst.w), int(plan.dst.h))) {
      plan.texture = textures_.texture(scaled);
      plan.whole = true;
      plan.src = {0, 0, int(plan.dst.w), int(plan.dst.h)};
      plan.dst.w = std::trunc(plan.dst.w);
      plan.dst.h = std::trunc(plan.dst.h);
    }
  }
  return plan;
}

bool SdlRenderer::DrawAxisAlignedQuad(TextureRef texture, std::span<const Vec2> p, std::span<const Vec2> uv, Rgba8 c) {
  const QuadPlan plan = PlanQuad(texture, p, uv, c);
  switch (plan.kind) {
    case QuadPlan::Kind::NotOne: return false;
    case QuadPlan::Kind::Skip: return true;
    case QuadPlan::Kind::Fill:
      ClearUnder(plan.dst, c.a == 255);
      SDL_SetRenderDrawColor(target_, c.r, c.g, c.b, c.a);
      SDL_RenderFillRectF(target_, &plan.dst);
      return true;
    case QuadPlan::Kind::Copy: break;
  }
  ClearUnder(plan.dst, plan.plain);
  SDL_SetTextureColorMod(plan.texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(plan.texture, c.a);
  SDL_SetTextureBlendMode(plan.texture, plan.plain ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_RenderCopyF(target_, plan.texture, plan.whole ? nullptr : &plan.src, &plan.dst);
  return true;
}

bool SdlRenderer::ExactWhenClipped(TextureRef texture, std::span<const Vec2> points, std::span<const Vec2> uvs,
                                   Rgba8 c) {
  const QuadPlan plan = PlanQuad(texture, points, uvs, c);
  switch (plan.kind) {
    case QuadPlan::Kind::NotOne:  // triangles: SDL steps their edges from the triangle, not the clip
    case QuadPlan::Kind::Skip:
    case QuadPlan::Kind::Fill: return true;
    case QuadPlan::Kind::Copy: break;
  }
  // SDL copies without scaling when the part is as large as the rect truncated to whole pixels; a
  // scaled copy through a clip starts its sampling from the clipped corner and may take other texels.
  return plan.whole || (plan.src.w == int(plan.dst.w) && plan.src.h == int(plan.dst.h));
}

bool SdlRenderer::DrawKeptOpening(size_t n, int w, int h) {
  if (n == 0) return false;
  int kept_w = 0, kept_h = 0;
  if (kept_texture_) SDL_QueryTexture(kept_texture_, nullptr, nullptr, &kept_w, &kept_h);
  const bool same_background =
      kept_background_.r == background_.r && kept_background_.g == background_.g && kept_background_.b == background_.b;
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
  for (size_t i = 0; i < n; ++i)
    DrawFan(frame_[i].texture, frame_.points(frame_[i]), frame_.uvs(frame_[i]), frame_[i].color);
  ClearUnder();
  SDL_SetRenderTarget(target_, nullptr);
  SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
  kept_.AssignPrefix(frame_, n);
  kept_background_ = background_;
  clear_pending_ = true;  // the frame itself is still as it was
  return true;
}

void SdlRenderer::DrawFan(TextureRef texture, std::span<const Vec2> points, std::span<const Vec2> uvs, Rgba8 c) {
  // The software renderer fills and copies rectangles far faster than it rasterises triangles.
  if (DrawAxisAlignedQuad(texture, points, uvs, c)) return;
  if (shortcuts_ && c.a == 0) return;
  ClearUnder();
  const SDL_Color color = ToSdl(c);
  sdl_vertices_.clear();
  indices_.clear();
  for (size_t i = 0; i < points.size(); ++i)
    sdl_vertices_.push_back({{points[i].x, points[i].y}, color, {uvs[i].x, uvs[i].y}});
  for (int i = 1; i + 1 < int(points.size()); ++i) {
    indices_.push_back(0);
    indices_.push_back(i);
    indices_.push_back(i + 1);
  }
  SDL_RenderGeometry(target_, textures_.texture(texture), sdl_vertices_.data(), int(sdl_vertices_.size()),
                     indices_.data(), int(indices_.size()));
}

const std::vector<SDL_Vertex>& SdlRenderer::SdlVertices(std::span<const DrawVertex> vertices) {
  ToSdlVertices(vertices, sdl_vertices_);
  return sdl_vertices_;
}

void SdlRenderer::DrawMeshLayersAhead(size_t first, size_t slot) {
  ahead_.clear();
  layer_jobs_.clear();
  if (!frame_pixels_ || !shortcuts_) return;  // only layers blended straight into the frame are kept
  size_t meshes = 0;
  for (size_t i = 0; i < frame_.size(); ++i) meshes += frame_[i].kind == DrawList::Kind::Mesh;
  ahead_.assign(meshes, nullptr);
  // No layer moves while later slots are looked up, nor while the workers draw into them.
  kept_layers_.Reserve(meshes);
  for (size_t i = first; i < frame_.size(); ++i) {
    const DrawList::Op& op = frame_[i];
    if (op.kind != DrawList::Kind::Mesh) continue;
    const size_t s = slot++;
    if (op.bounds.w <= 0 || op.bounds.h <= 0) continue;
    if (std::none_of(damage_.begin(), damage_.end(), [&](const PixelBox& d) { return Overlap(op.bounds, d); }))
      continue;
    bool fresh = false;
    // The picture was made resident when the frame was listed: the workers only read its pixels.
    const SDL_Surface* picture = textures_.pixels(op.texture);
    ahead_[s] = &kept_layers_.For(s, op.texture, picture, frame_.vertices(op), frame_.indices(op), op.bounds, fresh);
    if (fresh) layer_jobs_.push_back({ahead_[s], &op, picture});
  }
  // The largest first, so no thread is left with a large one at the end.
  std::stable_sort(layer_jobs_.begin(), layer_jobs_.end(), [](const LayerJob& a, const LayerJob& b) {
    return int64_t(a.op->bounds.w) * a.op->bounds.h > int64_t(b.op->bounds.w) * b.op->bounds.h;
  });
  if (job_vertices_.size() < layer_jobs_.size()) job_vertices_.resize(layer_jobs_.size());
  mesh_workers_.Run(layer_jobs_.size(), [this](size_t j) {
    const LayerJob& job = layer_jobs_[j];
    ToSdlVertices(frame_.vertices(*job.op), job_vertices_[j]);
    job.layer->Begin(ToSdl(job.op->bounds));
    job.layer->Draw(job_vertices_[j], frame_.indices(*job.op), job.picture);
  });
}

void SdlRenderer::DrawMesh(const DrawList::Op& op, const DrawList& list) {
  if (cpu_meshes_) {
    DrawMeshOnCpu(textures_.pixels(op.texture), list.vertices(op), list.indices(op), op.bounds);
    return;
  }
  ClearUnder();
  const std::vector<SDL_Vertex>& vertices = SdlVertices(list.vertices(op));
  const std::span<const int> indices = list.indices(op);
  SDL_RenderGeometry(target_, textures_.texture(op.texture), vertices.data(), int(vertices.size()), indices.data(),
                     int(indices.size()));
}

void SdlRenderer::DrawMeshOnCpu(const SDL_Surface* picture, std::span<const DrawVertex> vertices,
                                std::span<const int> indices, const PixelBox& bounds) {
  if (bounds.w <= 0 || !RasteriseMesh(picture, vertices, indices, bounds)) return;
  ClearUnder();
  CopyLayer(bounds);
}

bool SdlRenderer::RasteriseMesh(const SDL_Surface* picture, std::span<const DrawVertex> vertices,
                                std::span<const int> indices, const PixelBox& bounds, size_t slot, TextureRef texture) {
  // The layer covers the mesh's pixels within the frame.
  if (bounds.w <= 0 || bounds.h <= 0) return false;
  // A layer blended straight into the frame stays as drawn, so it can be kept for the next frame.
  if (slot != kNoSlot && frame_pixels_ && shortcuts_) {
    if (slot < ahead_.size() && ahead_[slot]) {
      drawn_layer_ = ahead_[slot];
      return true;
    }
    bool fresh = false;
    drawn_layer_ = &kept_layers_.For(slot, texture, picture, vertices, indices, bounds, fresh);
    if (fresh) {
      drawn_layer_->Begin(ToSdl(bounds));
      drawn_layer_->Draw(SdlVertices(vertices), indices, picture);
    }
    return true;
  }
  drawn_layer_ = &layer_;
  layer_.Begin(ToSdl(bounds));
  layer_.Draw(SdlVertices(vertices), indices, picture);
  if (frame_pixels_) return true;  // blended straight from the layer
  const uint32_t* pixels = layer_.Finish();
  if (!layer_texture_ || layer_w_ < bounds.w || layer_h_ < bounds.h) {
    if (layer_texture_) SDL_DestroyTexture(layer_texture_);
    layer_w_ = std::max(layer_w_, bounds.w);
    layer_h_ = std::max(layer_h_, bounds.h);
    layer_texture_ =
        SDL_CreateTexture(target_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, layer_w_, layer_h_);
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

void SdlRenderer::CopyLayer(const PixelBox& bounds) {
  if (frame_pixels_) {
    PixelBox part = bounds;
    if (clipped_ && !Intersect(bounds, FromSdl(clip_), part)) return;
    SDL_RenderFlush(target_);  // what SDL still holds back lands before the layer
    drawn_layer_->BlendOnto(static_cast<uint8_t*>(frame_pixels_->pixels), frame_pixels_->pitch, ToSdl(part));
    return;
  }
  const SDL_Rect part{0, 0, bounds.w, bounds.h};
  const SDL_Rect at = ToSdl(bounds);
  SDL_RenderCopy(target_, layer_texture_, &part, &at);
}

SDL_Surface* SdlRenderer::FramePixels() {
  SDL_Surface* frame = offscreen_pixels_;
  SDL_Window* window = frame ? nullptr : SDL_RenderGetWindow(target_);
  if (window && cpu_meshes_ && !SDL_GetRenderTarget(target_)) frame = SDL_GetWindowSurface(window);
  if (!frame || SDL_MUSTLOCK(frame)) return nullptr;
  // The layer blends in ARGB order; a frame of another order (a browser's canvas is XBGR) is drawn
  // through the layer's texture, which SDL converts.
  if (frame->format->format != SDL_PIXELFORMAT_ARGB8888 && frame->format->format != SDL_PIXELFORMAT_RGB888)
    return nullptr;
  if (frame->w != frame_w_ || frame->h != frame_h_) return nullptr;
  return frame;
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

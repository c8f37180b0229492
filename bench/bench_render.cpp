// Drawing cost of a full 540 x 960 off-screen frame: 200 images (some rotated, some filled) and 20
// texts under one canvas. Goal: under 8 ms a frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/render/MeshLayer.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

// Node i lands in column i % 10 and row i / 10, so 200 images make 20 rows. Spacing is 100 by 90
// but each image is 120 square, so neighbours overlap, and the 0.8 alpha gives the overlaps
// something to blend.
void BuildScene(engine::Engine& engine, int images, int texts) {
  engine::Scene* scene = engine.scenes().CreateScene("Bench");
  engine::Node* canvas = scene->CreateRoot("Canvas");
  canvas->AddComponent<engine::Canvas>();
  for (int i = 0; i < images; ++i) {
    engine::Node* n = canvas->AddChild("Image" + std::to_string(i));
    float x = float(i % 10) * 100 - 450, y = float(i / 10) * 90 - 900;
    n->AddComponent<engine::RectTransform>()->SetFixed({0.5f, 0.5f}, {120, 120}, {x, y});
    auto* image = n->AddComponent<engine::Image>();
    image->color = {float(i % 7) / 7, float(i % 5) / 5, float(i % 3) / 3, 0.8f};
    // A quarter of the images are turned, each by its own angle: image 1 by 13, image 5 by 65.
    if (i % 4 == 1) n->local_euler.z = float(i * 13 % 360);
    if (i % 4 == 2) {
      image->type = engine::ImageType::Filled;
      // Only even i get here, so the amount runs from 0.05 (i = 10) to 0.85 (i = 18) and is
      // neither empty nor full.
      image->fill_amount = float(i % 10) / 10 + 0.05f;
    }
  }
  for (int i = 0; i < texts; ++i) {
    engine::Node* n = canvas->AddChild("Text" + std::to_string(i));
    n->AddComponent<engine::RectTransform>()->SetFixed({0.5f, 0.5f}, {900, 80}, {0, float(i) * 90 - 900});
    auto* text = n->AddComponent<engine::Text>();
    text->text = "Score " + std::to_string(i * 1234) + " / Level " + std::to_string(i);
    text->font_size = 48;
  }
}

void BM_DrawFrame(benchmark::State& state) {
  engine::Engine engine;
  engine::OffscreenTarget target(engine, 540, 960);
  engine::SdlRenderer renderer(engine, target, false);
  BuildScene(engine, int(state.range(0)), int(state.range(1)));
  renderer.Draw();  // glyph and font caches warm, as in any frame after the first
  for (auto _ : state) {
    renderer.Draw();
    // Reading one pixel back is part of the timed work.
    benchmark::DoNotOptimize(target.PixelAt(270, 480));
  }
  state.SetLabel(std::to_string(state.range(0)) + " images, " + std::to_string(state.range(1)) + " texts");
}
BENCHMARK(BM_DrawFrame)->Args({200, 20})->Unit(benchmark::kMillisecond);

// A performer-sized skeleton drawn on the CPU: twelve turned quads of a 256 x 128 atlas (soft-edged
// shapes on transparent padding) into one 160 x 200 layer, tinted or not. Items are layer pixels.
void BM_MeshLayerSkeleton(benchmark::State& state) {
  SDL_Surface* atlas = SDL_CreateRGBSurfaceWithFormat(0, 256, 128, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x) {
      // Each 64-pixel cell holds one disc, with d the squared distance from its centre. Alpha is
      // full below 700, falls linearly (d = 800 gives 127) and reaches zero at 900, a radius of
      // 30, which leaves clear padding before the next cell.
      const int dx = x % 64 - 32, dy = y % 64 - 32, d = dx * dx + dy * dy;
      const uint32_t a = d < 700 ? 255 : d < 900 ? uint32_t(255 * (900 - d) / 200) : 0;
      // Colours are premultiplied by alpha: a = 127 stores 99, 59, 19 rather than 200, 120, 40.
      // Rows are stepped by pitch, in bytes, because a surface row may be padded.
      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(atlas->pixels) + y * atlas->pitch)[x] =
          a << 24 | (a * 200 / 255) << 16 | (a * 120 / 255) << 8 | (a * 40 / 255);
    }
  const SDL_Color tint = state.range(0) ? SDL_Color{230, 200, 255, 255} : SDL_Color{255, 255, 255, 255};
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  for (int q = 0; q < 12; ++q) {
    // Quads are 72 wide but only 55 by 45 apart, so they overlap, and some corners fall outside
    // the layer: quad 0 starts at (-16, -6).
    const float cx = 20 + float(q % 3) * 55, cy = 30 + float(q / 3) * 45, turn = 0.2f * float(q), s = 36;
    const float c = std::cos(turn) * s, sn = std::sin(turn) * s;
    const float u0 = float(q % 4) * 0.25f, v0 = float(q % 2) * 0.5f;
    // Taken before the four corners are pushed, so the indices below point at this quad's own
    // vertices.
    const int base = int(vertices.size());
    vertices.push_back({{cx - c + sn, cy - sn - c}, tint, {u0, v0}});
    vertices.push_back({{cx + c + sn, cy + sn - c}, tint, {u0 + 0.25f, v0}});
    vertices.push_back({{cx + c - sn, cy + sn + c}, tint, {u0 + 0.25f, v0 + 0.5f}});
    vertices.push_back({{cx - c - sn, cy - sn + c}, tint, {u0, v0 + 0.5f}});
    for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
  }
  engine::MeshLayer layer;
  for (auto _ : state) {
    layer.Begin({0, 0, 160, 200});
    layer.Draw(vertices, indices, atlas);
    benchmark::DoNotOptimize(layer.Finish());
  }
  state.SetItemsProcessed(state.iterations() * 160 * 200);
  state.SetLabel(state.range(0) ? "tinted" : "untinted");
  // Freed only after the loop, since every iteration draws from it.
  SDL_FreeSurface(atlas);
}
BENCHMARK(BM_MeshLayerSkeleton)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A performer-sized layer blended into a 1080 x 1920 frame: soft-edged discs (opaque middles,
// translucent rims, transparent between) over 320 x 400 pixels. Items are layer pixels.
void BM_MeshLayerBlend(benchmark::State& state) {
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  const SDL_Color solid{200, 120, 40, 255}, soft{200, 120, 40, 90};
  for (int q = 0; q < 20; ++q) {
    const float cx = 40 + float(q % 4) * 80, cy = 40 + float(q / 4) * 80;
    const int base = int(vertices.size());
    for (int k = 0; k < 16; ++k) {
      // The step is about a sixteenth of a full turn in radians, so 16 points close the circle.
      const float a = float(k) * 0.3927f;
      vertices.push_back({{cx + 36 * std::cos(a), cy + 36 * std::sin(a)}, k % 2 ? soft : solid, {0, 0}});
    }
    // A fan from rim point 0 needs no centre vertex because the outline is convex: 14 triangles
    // per disc.
    for (int k = 1; k + 1 < 16; ++k)
      for (int i : {0, k, k + 1}) indices.push_back(base + i);
  }
  engine::MeshLayer layer;
  layer.Begin({400, 700, 320, 400});
  // The discs were laid out from (0, 0); this moves them to the layer's origin in the frame and
  // must come before Draw.
  for (SDL_Vertex& v : vertices) v.position.x += 400, v.position.y += 700;
  layer.Draw(vertices, indices, nullptr);
  std::vector<uint32_t> frame(1080 * 1920, 0xFF336699u);
  for (auto _ : state) {
    // Only the blend is timed. The frame is not reset, so each pass blends over the previous
    // result.
    layer.BlendOnto(reinterpret_cast<uint8_t*>(frame.data()), 1080 * 4, {0, 0, 1080, 1920});
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetItemsProcessed(state.iterations() * 320 * 400);
}
BENCHMARK(BM_MeshLayerBlend)->Unit(benchmark::kMicrosecond);

}  // namespace

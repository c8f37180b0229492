// Drawing cost of a full 540 x 960 off-screen frame: 200 images (some rotated, some filled) and 20
// texts under one canvas. Goal: under 8 ms a frame.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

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
    if (i % 4 == 1) n->local_euler.z = float(i * 13 % 360);
    if (i % 4 == 2) {
      image->type = engine::ImageType::Filled;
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
  engine::SdlRenderer renderer(engine, target.renderer(), false);
  BuildScene(engine, int(state.range(0)), int(state.range(1)));
  renderer.Draw();  // glyph and font caches warm, as in any frame after the first
  for (auto _ : state) {
    renderer.Draw();
    benchmark::DoNotOptimize(target.PixelAt(270, 480));
  }
  state.SetLabel(std::to_string(state.range(0)) + " images, " + std::to_string(state.range(1)) + " texts");
}
BENCHMARK(BM_DrawFrame)->Args({200, 20})->Unit(benchmark::kMillisecond);

}  // namespace

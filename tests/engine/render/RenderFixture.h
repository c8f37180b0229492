// An off-screen 540 x 960 frame with the SDL renderer and a canvas, for pixel checks.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/platform/Device.h"
#include "engine/platform/Settings.h"
#include "engine/platform/TempDir.h"  // the tests' own helper
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine::test {

// Channels run from 0 to 255. There is no alpha, so two pixels that differ only in opacity compare
// equal.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// GoogleTest finds this through the argument's namespace and prints colours readably when an
// EXPECT_EQ fails.
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

class RenderFixture : public ::testing::Test {
 protected:
  RenderFixture() : target(engine, 540, 960), renderer(engine, target, false) {
    scene = engine.scenes().CreateScene("Test");
    canvas = scene->CreateRoot("Canvas");
    canvas->AddComponent<Canvas>();
  }

  // A flat-colour image centred at `position` (canvas units; two per pixel at 540 x 960).
  Image* AddImage(Node* parent, Vec2 position, Vec2 size, Color color) {
    Node* n = parent->AddChild("Image");
    // The anchor is the canvas centre and y points up, so {300, -600} lands on pixel (270 + 150,
    // 480 + 300) = (420, 780).
    n->AddComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, size, position);
    auto* image = n->AddComponent<Image>();
    image->color = color;
    return image;
  }

  Rgb At(int x, int y) const {
    // Unpacks 0xAARRGGBB and drops the top byte: 0xFFFF0000 becomes (255, 0, 0).
    uint32_t p = target.PixelAt(x, y);
    return {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)};
  }

  // A solid w x h PNG in the test's own folder.
  std::string WritePng(const std::string& name, int w, int h, Rgb color) {
    std::string path = (scratch / name).string();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, Uint8(color.r), Uint8(color.g), Uint8(color.b), 255));
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
  }

  // The pictures a test writes; removed with the fixture.
  testutil::TempDir scratch;
  Engine engine;
  // Renderers made from here on draw their mesh layers on workers, whatever the machine's cores.
  bool with_workers = (engine.settings().Set("Render.meshWorkers", "3"), true);
  OffscreenTarget target;
  SdlRenderer renderer;
  Scene* scene = nullptr;
  Node* canvas = nullptr;
};

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};

}  // namespace engine::test

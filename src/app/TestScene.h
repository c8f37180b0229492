// The window smoke-test scene: a canvas with a coloured background, a labelled button that logs
// "Test button clicked", a radial-filled image and a text.
#pragma once

#include "engine/core/Math.h"

namespace engine {
class Scene;
}

namespace mixstage {

// Where the test scene puts things, so the smoke test can aim at them (canvas units from the centre).
constexpr engine::Vec2 kTestButtonPosition{0, -300};
constexpr engine::Vec2 kTestButtonSize{600, 200};
constexpr engine::Color kTestButtonColor{0.95f, 0.55f, 0.1f, 1};
constexpr engine::Color kTestBackgroundColor{0.1f, 0.15f, 0.3f, 1};

// Builds the test scene into `scene` (camera, event system, canvas and its elements).
void BuildTestScene(engine::Scene& scene);

}  // namespace mixstage

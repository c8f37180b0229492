// Shared test fixture for the tween tests: an engine with one scene and a node to animate.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"

namespace engine::test {

// A component whose float is animated through a getter and a setter, as UI helpers will do.
class Gauge : public Component {
  MIXSTAGE_COMPONENT(Gauge, "Test.Gauge")
 public:
  float value = 0;
  int writes = 0;
  TweenHandle TweenTo(TweenManager& tweens, float to, double duration) {
    return tweens.FloatTo(
        this, [this] { return value; },
        [this](float v) {
          value = v;
          ++writes;
        },
        to, duration);
  }
};

class TweenTest : public ::testing::Test {
 protected:
  TweenManager& tweens() { return engine.tweens(); }
  void Frames(int n) { engine.StepSimFrames(n); }

  Engine engine;
  Scene* scene = engine.scenes().CreateScene("Test");
  Node* node = scene->CreateRoot("Node");
  Gauge* gauge = node->AddComponent<Gauge>();
};

}  // namespace engine::test

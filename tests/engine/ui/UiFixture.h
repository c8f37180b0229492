// A tiny UI scene for the UI tests: a 540 x 960 screen, a canvas, an event system, and helpers to add
// elements and push pointer events.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/platform/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine::test {

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    engine.device().set_screen_size(540, 960);
    scene = engine.scenes().CreateScene("Test");
    canvas = scene->CreateRoot("Canvas");
    canvas->AddComponent<Canvas>();
    events = scene->CreateRoot("EventSystem")->AddComponent<EventSystem>();
  }

  // An image element centred at `position` (canvas units from the canvas centre).
  Node* AddElement(Node* parent, const std::string& name, Vec2 position, Vec2 size) {
    Node* n = parent->AddChild(name);
    n->AddComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, size, position);
    n->AddComponent<Image>();
    return n;
  }

  void Push(PointerAction action, Vec2 screen) { engine.input().Push({action, screen}); }
  // One frame with the given events.
  void Frame(std::vector<PointerEvent> events_this_frame = {}) {
    for (auto& e : events_this_frame) engine.input().Push(e);
    engine.StepSimFrame();
  }
  void Tap(Vec2 screen) {
    Frame({{PointerAction::Down, screen}});
    Frame({{PointerAction::Up, screen}});
  }

  Engine engine;
  Scene* scene = nullptr;
  Node* canvas = nullptr;
  EventSystem* events = nullptr;
};

}  // namespace engine::test

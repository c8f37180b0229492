// The window smoke-test scene.
#include "app/TestScene.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace mixstage {
namespace {

// Assembles a small interface in code: a camera and an event system as scene roots, then a canvas
// with a background, a title, a dial and a labelled button as its children. The two helpers each
// attach one component, set it up and hand it back, so a caller can change further properties in
// the same statement. Fixed elements are anchored at their parent's middle (0.5, 0.5), while the
// background and the label stretch instead.
engine::RectTransform* AddRect(engine::Node* node, engine::Vec2 position, engine::Vec2 size) {
  auto* rt = node->AddComponent<engine::RectTransform>();
  rt->SetFixed({0.5f, 0.5f}, size, position);
  return rt;
}

engine::Text* AddText(engine::Node* node, const char* text, int size, engine::Color color) {
  auto* t = node->AddComponent<engine::Text>();
  t->text = text;
  t->font_size = size;
  t->color = color;
  return t;
}

}  // namespace

void BuildTestScene(engine::Scene& scene) {
  scene.CreateRoot("Main Camera")->AddComponent<engine::Camera>()->background = {0, 0, 0, 1};
  scene.CreateRoot("EventSystem")->AddComponent<engine::EventSystem>();

  engine::Node* canvas = scene.CreateRoot("Canvas");
  canvas->AddComponent<engine::Canvas>();

  engine::Node* background = canvas->AddChild("Background");
  background->AddComponent<engine::RectTransform>()->Stretch();
  background->AddComponent<engine::Image>()->color = kTestBackgroundColor;

  engine::Node* title = canvas->AddChild("Title");
  AddRect(title, {0, 600}, {1000, 120});
  // The title is only decoration, so it is taken out of pointer hit testing.
  AddText(title, "MixStage test scene", 64, {1, 1, 1, 1})->raycast_target = false;

  engine::Node* dial = canvas->AddChild("Dial");
  AddRect(dial, {0, 200}, {400, 400});
  auto* fill = dial->AddComponent<engine::Image>();
  fill->color = {0.2f, 0.8f, 0.4f, 1};
  fill->type = engine::ImageType::Filled;
  fill->fill_method = engine::FillMethod::Radial360;
  fill->fill_origin = int(engine::FillOriginRadial::Top);
  // The fill starts at the top and covers 0.7 of a full turn, 252 of 360 degrees, so a partial
  // radial fill is visible on screen.
  fill->fill_amount = 0.7f;
  fill->raycast_target = false;

  engine::Node* button = canvas->AddChild("Button");
  // Position, size and colour come from the header's constants, so code that aims at the button
  // follows any change made there.
  AddRect(button, kTestButtonPosition, kTestButtonSize);
  button->AddComponent<engine::Image>()->color = kTestButtonColor;
  button->AddComponent<engine::Button>()->on_click.AddListener([] { engine::Log::Info("Test button clicked"); });
  engine::Node* label = button->AddChild("Label");
  label->AddComponent<engine::RectTransform>()->Stretch();
  AddText(label, "Click me", 56, {0.1f, 0.1f, 0.1f, 1});
}

}  // namespace mixstage

#include "framework/ui/FPSDisplay.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/platform/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Framework {

std::string FPSDisplay::Readout(float delta_time) {
  char text[64];
  const double fps = delta_time > 0 ? 1.0 / delta_time : 0;
  std::snprintf(text, sizeof text, "%.1f ms (%.0f fps)", double(delta_time) * 1000.0, fps);
  return text;
}

void FPSDisplay::Awake() {
  auto* rect = GetComponent<engine::RectTransform>();
  if (!rect) rect = node()->AddComponent<engine::RectTransform>();
  // A strip along the top edge of the parent (the screen, under a canvas), growing downwards.
  rect->anchor_min = {0, 1};
  rect->anchor_max = {1, 1};
  rect->pivot = {0, 1};
  rect->anchored_position = {0, 0};
  engine::Text* label = GetComponent<engine::Text>();
  if (!label) label = node()->AddComponent<engine::Text>();
  label->alignment = engine::TextAlignment::UpperLeft;
  label->color = {1, 1, 0, 1};
  label->raycast_target = false;  // a readout never takes a touch
  _label = label;
}

void FPSDisplay::Update() {
  deltaTime += (float(engine().time().real_delta_time) - deltaTime) * 0.1f;
  engine::Text* label = _label.get();
  if (!label) return;
  const int height = engine().device().screen_height();
  if (height <= 0) return;
  // Pixels to canvas units: the canvas always spans the screen's height.
  const float units = engine::kCanvasReferenceHeight / float(height);
  label->font_size = int(std::lround(FontSizePixels(height) * units));
  if (auto* rect = GetComponent<engine::RectTransform>()) rect->size_delta = {0, LabelHeightPixels(height) * units};
  label->text = Readout(deltaTime);
}

}  // namespace Framework

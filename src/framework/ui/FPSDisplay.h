// A frame-time and frame-rate readout in the top-left corner of the screen: "16.7 ms (60 fps)" in
// yellow, from a smoothed frame time. Put it on a node under a canvas; it brings its own text and
// keeps it a strip across the top of the screen whatever the screen's size.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace Framework {

class FPSDisplay : public engine::Component {
  MIXSTAGE_COMPONENT(FPSDisplay, "Framework.FPSDisplay")

 public:
  // The smoothed frame time in seconds (an exponential moving average of real frame times).
  float deltaTime = 0;

  // The readout's font size and strip height in pixels for a screen this many pixels high.
  static int FontSizePixels(int screen_height) { return 2 * screen_height / 50; }
  static int LabelHeightPixels(int screen_height) { return 2 * screen_height / 100; }
  // "{ms:0.0} ms ({fps:0.} fps)".
  static std::string Readout(float delta_time);

  void Fields(engine::FieldVisitor& v) override { v.Field("deltaTime", deltaTime); }

 protected:
  void Awake() override;
  // Smooths the frame time and redraws the readout.
  void Update() override;

 private:
  engine::Handle<engine::Text> _label;
};

}  // namespace Framework

// Camera sizes for the screen's aspect ratio: the first preset (largest minimum aspect first) that
// the screen is longer than picks either its own sizes or the base sizes scaled by the aspect. Runs
// once, when the component is created: a later resize or turn of the screen is not followed. A screen
// squarer than every preset leaves the sizes and the events alone.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EngineLocal.h"
#include "engine/core/Event.h"
#include "engine/core/NodeActions.h"

namespace Framework {

class AdaptiveResolution : public engine::Component {
  MIXSTAGE_COMPONENT(AdaptiveResolution, "Framework.AdaptiveResolution")

 public:
  // One class of screens: those longer than `minAspect`.
  struct AdaptiveInfo {
    std::string name;
    float minAspect = 0;
    bool manualSetSize = false;
    float manualOrthoSize = 10;
    float manualPerspectiveSize = 60;
  };

  // Every adaptation of any instance of the current engine: (orthographic size, perspective size).
  static inline engine::EngineLocal<engine::Event<float, float>> OnAdapt;

  float _baseAspect = 1.7777778f;  // 16 : 9, the aspect the base sizes were made for
  float _baseOrthoSize = 10;
  float _basePerspectiveSize = 60;
  // Use base aspect / aspect instead of aspect / base aspect.
  bool _isInvert = false;
  std::vector<AdaptiveInfo> _adaptiveInfos = {{"IphoneX", 2.0f}, {"Iphone8", 1.7f}, {"Ipad", 1.3f}};
  // Receive the new orthographic and perspective sizes (designer-wired; the size is the argument of
  // every call that gives none).
  engine::NodeActions OnAdaptOrthoSize;
  engine::NodeActions OnAdaptPerspectiveSize;

  float CurAspect() const { return _curAspect; }
  float AspectScale() const { return _aspectScale; }
  float CurOrthoSize() const { return _curOrthoSize; }
  float CurPerspectiveSize() const { return _curPerspectiveSize; }

  // Adapts to the current screen size (nothing when its aspect is the last one adapted to).
  void Adapt();
  void Fields(engine::FieldVisitor& v) override;

 protected:
  // Orders the presets, largest minimum aspect first (equal ones keep their order), and adapts.
  void Awake() override;

 private:
  float _curAspect = 0, _aspectScale = 0, _curOrthoSize = 0, _curPerspectiveSize = 0;
};

void to_json(engine::Json& j, const AdaptiveResolution::AdaptiveInfo& info);
void from_json(const engine::Json& j, AdaptiveResolution::AdaptiveInfo& info);

}  // namespace Framework

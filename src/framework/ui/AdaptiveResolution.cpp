/*
 * Turns the ratio of the screen's sides into camera sizes and hands them to listeners. Awake sorts
 * the presets before Adapt takes the first match, so Adapt depends on that descending order. The
 * two JSON functions must use the same keys for a preset to survive a round trip.
 */
#include "framework/ui/AdaptiveResolution.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/platform/Device.h"

namespace Framework {

void to_json(engine::Json& j, const AdaptiveResolution::AdaptiveInfo& info) {
  j = engine::Json{{"name", info.name},
                   {"minAspect", info.minAspect},
                   {"manualSetSize", info.manualSetSize},
                   {"manualOrthoSize", info.manualOrthoSize},
                   {"manualPerspectiveSize", info.manualPerspectiveSize}};
}

void from_json(const engine::Json& j, AdaptiveResolution::AdaptiveInfo& info) {
  info = {};
  info.name = j.value("name", std::string());
  info.minAspect = j.value("minAspect", 0.0f);
  info.manualSetSize = j.value("manualSetSize", false);
  info.manualOrthoSize = j.value("manualOrthoSize", 10.0f);
  info.manualPerspectiveSize = j.value("manualPerspectiveSize", 60.0f);
}

void AdaptiveResolution::Fields(engine::FieldVisitor& v) {
  v.Field("_baseAspect", _baseAspect);
  v.Field("_baseOrthoSize", _baseOrthoSize);
  v.Field("_basePerspectiveSize", _basePerspectiveSize);
  v.Field("_isInvert", _isInvert);
  v.Field("_adaptiveInfos", _adaptiveInfos);
  v.Field("OnAdaptOrthoSize", OnAdaptOrthoSize);
  v.Field("OnAdaptPerspectiveSize", OnAdaptPerspectiveSize);
}

void AdaptiveResolution::Awake() {
  std::stable_sort(_adaptiveInfos.begin(), _adaptiveInfos.end(),
                   [](const AdaptiveInfo& a, const AdaptiveInfo& b) { return a.minAspect > b.minAspect; });
  Adapt();
}

void AdaptiveResolution::Adapt() {
  const engine::Device& device = engine().device();
  const int width = device.screen_width(), height = device.screen_height();
  // Leaves _curAspect untouched, so a later call with a real screen size still adapts; it also
  // keeps a zero side out of the division below.
  if (width <= 0 || height <= 0) return;
  const float longer = float(std::max(width, height)), shorter = float(std::min(width, height));
  const float aspect = longer / shorter;
  if (aspect == _curAspect) return;
  _curAspect = aspect;
  // A 2400 x 1200 screen has aspect 2.0: against 16 : 9 the scale is 1.125, turning a base size of
  // 10 into 11.25; inverted it is about 0.889.
  _aspectScale = _isInvert ? _baseAspect / aspect : aspect / _baseAspect;
  // The comparison is strict: at aspect 2.0 the 2.0 preset is passed over and the 1.7 one matches.
  auto match = std::find_if(_adaptiveInfos.begin(), _adaptiveInfos.end(),
                            [aspect](const AdaptiveInfo& info) { return info.minAspect < aspect; });
  if (match == _adaptiveInfos.end()) return;
  if (match->manualSetSize) {
    _curOrthoSize = match->manualOrthoSize;
    _curPerspectiveSize = match->manualPerspectiveSize;
  } else {
    _curOrthoSize = _baseOrthoSize * _aspectScale;
    _curPerspectiveSize = _basePerspectiveSize * _aspectScale;
  }
  OnAdapt->Raise(_curOrthoSize, _curPerspectiveSize);
  OnAdaptOrthoSize.Invoke(_curOrthoSize);
  OnAdaptPerspectiveSize.Invoke(_curPerspectiveSize);
}

}  // namespace Framework

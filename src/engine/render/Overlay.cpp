// The overlays live among the engine's shared assets, one list per engine.
#include "engine/render/Overlay.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/platform/Resources.h"

namespace engine {
namespace {
// Both the lookup and the registration in Shared use this key, so they must stay the same for
// later calls to find the first call's list.
constexpr const char* kOverlaysPath = "engine/render/overlays";
}

std::shared_ptr<Overlays> Overlays::Shared(Engine& engine) {
  std::shared_ptr<Overlays> overlays = engine.resources().Load<Overlays>(kOverlaysPath);
  if (!overlays) {
    overlays = std::make_shared<Overlays>();
    engine.resources().AddAsset<Overlays>(kOverlaysPath, overlays);
  }
  return overlays;
}

void Overlays::Add(const void* owner, int order, Draw draw) {
  // Inserting past equal orders keeps ties in the order they were added: adding 5 to 0, 5, 9 gives
  // 0, 5, 5, 9 with the new one third.
  auto at =
      std::upper_bound(entries_.begin(), entries_.end(), order, [](int o, const Entry& e) { return o < e.order; });
  entries_.insert(at, {owner, order, std::move(draw)});
}

void Overlays::Remove(const void* owner) {
  std::erase_if(entries_, [owner](const Entry& e) { return e.owner == owner; });
}

void Overlays::DrawAll(OverlayPainter& painter) const {
  // An overlay removed during the pass is therefore still called in it, and one added waits for
  // the next.
  auto copy = entries_;  // an overlay may remove overlays
  for (const Entry& e : copy) e.draw(painter);
}

}  // namespace engine

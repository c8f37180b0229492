// The drag handler of a palette cell: follows the finger, swaps to the floating icon away from the
// cell, asks the stage for hover tests at most ten times a second and drops on release.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Camera.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/PressBehavior.h"
#include "game/stage/DragItemOnTop.h"
#include "game/stage/SoundUIItem.h"

class ScreenInGame;

class SoundUIItemDraggable : public engine::Component,
                             public engine::BeginDragHandler,
                             public engine::DragHandler,
                             public engine::EndDragHandler {
  MIXSTAGE_COMPONENT(SoundUIItemDraggable, "SoundUIItemDraggable")

 public:
  // World distance from the cell beyond which the floating icon replaces the cell's content.
  static constexpr float kFloatDistance = 0.5f;
  // Seconds of game time between two hover tests.
  static constexpr double kHoverInterval = 0.1;

  // Designer fields, in declaration order.
  engine::Handle<DragItemOnTop> _itemDrag;
  engine::Handle<SoundUIItem> _soundUIItem;
  engine::Handle<ScreenInGame> _levelController;
  bool _isHoldingItem = false;
  engine::Handle<engine::Camera> _cam;
  engine::Vec3 _movePosition;
  engine::Vec3 _offset{1.5f, -0.3f, 0};
  double _nextTimer = 0;

  // Every field above.
  void Fields(engine::FieldVisitor& visitor) override;

  // Takes the floating icon unless it is taken or the cell's sound is on the stage.
  void OnBeginDrag(engine::PointerEventData& data) override;
  // Follows the finger at _offset in world units.
  void OnDrag(engine::PointerEventData& data) override;
  // Drops (when holding) and goes back into the cell.
  void OnEndDrag(engine::PointerEventData& data) override;

 protected:
  // Remembers the main camera.
  void Awake() override;
  // A cell that goes inactive mid-drag never gets its end-drag (inactive handlers receive nothing):
  // the floating icon is given back and the cell put home, without a drop. A drag that has ended is
  // over, whatever _isHoldingItem still says.
  void OnDisable() override;

 private:
  // The drag from its start, when it takes the floating icon, to its end or its cut.
  engine::PressBehavior _drag;

  void EndDrag();
  // Tells the stage's observers how a drag ended: whether it carried the sound, placed it, or was cut short.
  void RecordEnd(bool held, bool placed, bool cut);
};

// Drag-and-drop of a palette cell onto the stage's slots.
#include "game/stage/SoundUIItemDraggable.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/NodePlacement.h"
#include "game/stage/ScreenInGame.h"
#include "game/stage/StageEvents.h"

void SoundUIItemDraggable::Fields(engine::FieldVisitor& visitor) {
  visitor.Field("_itemDrag", _itemDrag);
  visitor.Field("_soundUIItem", _soundUIItem);
  visitor.Field("_levelController", _levelController);
  visitor.Field("_isHoldingItem", _isHoldingItem);
  visitor.Field("_cam", _cam);
  visitor.Field("_movePosition", _movePosition);
  visitor.Field("_offset", _offset);
  visitor.Field("_nextTimer", _nextTimer);
}

void SoundUIItemDraggable::Awake() { _cam = engine::Camera::main(); }

// The drag state decides here, not _isHoldingItem, because EndDrag leaves that flag set after a
// drop. A cell that goes inactive at rest gets something other than Cancelled and must touch
// nothing, since the floating icon may be in another cell's hands by then.
void SoundUIItemDraggable::OnDisable() {
  if (_drag.Cancel() != engine::PressBehavior::Change::Cancelled) return;
  _isHoldingItem = false;
  if (DragItemOnTop* floating = _itemDrag.get()) {
    floating->node()->SetActive(false);
    floating->IsUsing = false;
  }
  engine::PlaceLocal(node(), {});
  if (_soundUIItem) _soundUIItem->ShowContent(true);
  RecordEnd(/*held=*/true, /*placed=*/false, /*cut=*/true);
  // The slots the drag lit up go back to idling; an inactive stage keeps its slots as they are.
  if (_levelController && _levelController->node()->active_in_hierarchy()) _levelController->CheckDrag(nullptr);
}

void SoundUIItemDraggable::OnBeginDrag(engine::PointerEventData&) {
  DragItemOnTop* floating = _itemDrag.get();
  SoundUIItem* cell = _soundUIItem.get();
  // IsUsing on the floating icon keeps a second drag from taking it until the first gives it back.
  // A cell whose sound is already on the stage is refused too.
  const bool take = floating && cell && !floating->IsUsing && !cell->IsUsing();
  _drag.Press(take);
  StageEvents::Of(engine()).Record("drag", [&] {
    return engine::Json{{"kind", "start"}, {"sound", cell ? cell->Index() : -1}, {"held", take}};
  });
  // A refused drag ends at once. With _isHoldingItem cleared first, EndDrag skips the drop and
  // leaves the floating icon to its holder.
  if (!take) {
    _isHoldingItem = false;
    EndDrag();
  } else {
    _isHoldingItem = true;
    floating->IsUsing = true;
    if (floating->ImgItem) floating->ImgItem->sprite = cell->GetIcon();
  }
  _nextTimer = engine().time().time;
}

void SoundUIItemDraggable::OnDrag(engine::PointerEventData& data) {
  if (!_isHoldingItem) return;
  engine::Camera* camera = engine::Camera::main();
  if (!camera) {
    engine::Log::Warning("SoundUIItemDraggable: no main camera; the drag is not followed.");
    return;
  }
  const engine::Vec3 world = camera->ScreenToWorld(data.position);
  _movePosition = {world.x + _offset.x, world.y + _offset.y, 0};
  engine::PlaceWorld(node(), _movePosition);

  SoundUIItem* cell = _soundUIItem.get();
  DragItemOnTop* floating = _itemDrag.get();
  // The distance is taken from this node, which already includes _offset. With the default offset
  // (1.5, -0.3), a finger exactly on the cell puts the node about 1.53 units away, beyond 0.5, so
  // the floating icon shows at once.
  if (cell && floating) {
    const float distance = (engine::LaidOutPosition(node()) - engine::LaidOutPosition(cell->node())).Length();
    const bool away = distance > kFloatDistance;
    floating->node()->SetActive(away);
    if (away) engine::PlaceWorld(floating->node(), node()->position());
    cell->ShowContent(!away);
  }

  const double now = engine().time().time;
  // Only drag events get here, so the interval is a minimum. A drag begun at 2.00 is tested by the
  // first event after 2.00; if that is at 2.02, the next test waits for an event later than 2.12.
  if (_nextTimer < now) {
    _nextTimer = now + kHoverInterval;
    if (_levelController) _levelController->CheckDrag(node());
  }
}

void SoundUIItemDraggable::OnEndDrag(engine::PointerEventData&) { EndDrag(); }

void SoundUIItemDraggable::EndDrag() {
  _drag.Release();
  const bool held = _isHoldingItem;
  if (held) {
    if (DragItemOnTop* floating = _itemDrag.get()) {
      floating->node()->SetActive(false);
      floating->IsUsing = false;
    }
    // The drop is tested at this node's present position, so it has to come before the node is put
    // back in its cell below.
    if (_levelController && _soundUIItem) _levelController->CheckDrop(node(), _soundUIItem.get());
  }
  engine::PlaceLocal(node(), {});
  if (_soundUIItem) _soundUIItem->ShowContent(true);
  // A held cell whose sound went on stage is in use now; it was not when the drag began.
  RecordEnd(held, held && _soundUIItem && _soundUIItem->IsUsing(), /*cut=*/false);
}

void SoundUIItemDraggable::RecordEnd(bool held, bool placed, bool cut) {
  StageEvents::Of(engine()).Record("drag", [&] {
    // A missing cell is reported as sound -1.
    return engine::Json{{"kind", "end"},
                        {"sound", _soundUIItem ? _soundUIItem->Index() : -1},
                        {"held", held},
                        {"placed", placed},
                        {"cut", cut}};
  });
}

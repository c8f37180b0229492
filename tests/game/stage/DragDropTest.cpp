// Drag-and-drop from the palette: who may drag, the floating icon, the hover-test rate, and what a
// drop gives to which slots, with its click and haptic.
#include "game/stage/StageFixture.h"

namespace stage_testing {
namespace {

class DragDropTest : public StageTest {
 protected:
  // Drags palette cell `cell` with handler calls, as the event system delivers them.
  void Begin(int cell) {
    dragging = world.Draggable(cell);
    dragging->OnBeginDrag(pointer);
  }
  // Moves the finger so that the dragged node lands on the world point `node_at`.
  void MoveNodeTo(engine::Vec3 node_at) {
    engine::Vec3 finger = node_at - engine::Vec3{dragging->_offset.x, dragging->_offset.y, 0};
    pointer.position = engine::Camera::main()->WorldToScreen(finger);
    dragging->OnDrag(pointer);
  }
  void End() { dragging->OnEndDrag(pointer); }
  // Begins on `cell`, steps a frame, moves onto slot `slot` and releases.
  void DragOnto(int cell, int slot) {
    Begin(cell);
    world.Step();
    MoveNodeTo(world.HitCenter(slot));
    End();
  }
  engine::Vec3 CellCenter(int cell) { return engine::LaidOutPosition(world.cells[cell]->node()); }
  bool Highlighted(int slot) { return world.Slot(slot)->_goHighlight->active_self(); }
  bool ContentShown(int cell) { return world.cells[cell]->_goContent->active_self(); }

  SoundUIItemDraggable* dragging = nullptr;
  engine::PointerEventData pointer;
};

TEST_F(DragDropTest, DroppingOnAnEmptySlotPlacesThePerformerWithOneClickAndOneHaptic) {
  DragOnto(2, 4);
  EXPECT_TRUE(world.Slot(4)->HasMidi());
  EXPECT_EQ(world.Slot(4)->GetIndex(), 3);
  EXPECT_TRUE(world.cells[2]->IsUsing());
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(pulses(), 1u);
  EXPECT_TRUE(world.screen->_isPlaying);
  EXPECT_EQ(dragging->node()->local_position, engine::Vec3{});
  EXPECT_TRUE(ContentShown(2));
  EXPECT_FALSE(world.floating->node()->active_self());
  EXPECT_FALSE(world.floating->IsUsing);
}

// Drops that land nowhere useful: a click, nothing else, and the icon goes home.
struct MissCase {
  const char* name;
  std::function<void(StageWorld&)> prepare;
  int target_slot;  // -1: far from every slot
};

class MissedDrop : public DragDropTest, public ::testing::WithParamInterface<MissCase> {};

TEST_P(MissedDrop, OnlyClicks) {
  GetParam().prepare(world);
  const int clicks_before = clicks;
  const size_t pulses_before = pulses();
  const int index_before = GetParam().target_slot >= 0 ? world.Slot(GetParam().target_slot)->GetIndex() : -1;
  Begin(3);
  world.Step();
  MoveNodeTo(GetParam().target_slot >= 0 ? world.HitCenter(GetParam().target_slot) : engine::Vec3{0, -9, 0});
  End();
  EXPECT_EQ(clicks, clicks_before + 1);
  EXPECT_EQ(pulses(), pulses_before);
  EXPECT_FALSE(world.cells[3]->IsUsing());
  if (GetParam().target_slot >= 0) EXPECT_EQ(world.Slot(GetParam().target_slot)->GetIndex(), index_before);
  EXPECT_EQ(dragging->node()->local_position, engine::Vec3{});
  EXPECT_TRUE(ContentShown(3));
}

INSTANTIATE_TEST_SUITE_P(Stage, MissedDrop,
                         ::testing::Values(MissCase{"Outside", [](StageWorld&) {}, -1},
                                           MissCase{"FilledSlot", [](StageWorld& w) { w.DropOn(0, 1); }, 1},
                                           MissCase{"ReleasingSlot",
                                                    [](StageWorld& w) {
                                                      w.DropOn(0, 1);
                                                      w.Slot(1)->ClickRemove();
                                                      w.StepSimFramesHelper(40);  // dropped and emptied, still rising
                                                    },
                                                    1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DragDropTest, OverlappingHitBoxesEachReceiveTheSound) {
  world.Slot(1)->Hitbox->size_delta = {600, 380};  // reaches over the centres of slots 0 and 2
  DragOnto(0, 0);
  EXPECT_TRUE(world.Slot(0)->HasMidi());
  EXPECT_TRUE(world.Slot(1)->HasMidi());
  EXPECT_FALSE(world.Slot(2)->HasMidi());
  EXPECT_EQ(world.Slot(1)->GetIndex(), 1);
  EXPECT_EQ(pulses(), 2u);
  EXPECT_EQ(clicks, 1);
}

TEST_F(DragDropTest, AnInUseCellDoesNotDrag) {
  world.DropOn(1, 0);
  const int clicks_before = clicks;
  Begin(1);
  EXPECT_FALSE(dragging->_isHoldingItem);
  EXPECT_FALSE(world.floating->IsUsing);
  world.Step();
  MoveNodeTo(world.HitCenter(2));
  EXPECT_EQ(dragging->node()->local_position, engine::Vec3{});
  EXPECT_FALSE(Highlighted(2));
  End();
  EXPECT_EQ(clicks, clicks_before);
  EXPECT_FALSE(world.Slot(2)->HasMidi());
}

TEST_F(DragDropTest, ASecondDragCannotTakeTheFloatingIconWhileTheFirstHoldsIt) {
  Begin(0);
  SoundUIItemDraggable* first = dragging;
  Begin(1);
  EXPECT_FALSE(dragging->_isHoldingItem);
  EXPECT_TRUE(first->_isHoldingItem);
  EXPECT_EQ(world.floating->ImgItem->sprite, "icons/1_on.png");
}

// A drag that has ended is over: its cell leaving the palette later (another theme, fewer sounds)
// takes nothing from the drag that holds the floating icon now.
TEST_F(DragDropTest, ACellHiddenAfterItsDragEndedLeavesTheNextDragAlone) {
  DragOnto(4, 3);
  ASSERT_TRUE(world.Slot(3)->HasMidi());
  Begin(5);
  world.Step();
  MoveNodeTo(world.HitCenter(2));
  world.StepSimFramesHelper(10);
  MoveNodeTo(world.HitCenter(2));
  ASSERT_TRUE(world.floating->IsUsing);
  ASSERT_TRUE(Highlighted(2));
  world.cells[4]->SetData(nullptr);
  EXPECT_TRUE(world.floating->IsUsing) << "the floating icon stays with the drag that holds it";
  EXPECT_TRUE(world.floating->node()->active_self());
  EXPECT_TRUE(Highlighted(2));
  End();
  EXPECT_TRUE(world.Slot(2)->HasMidi());
}

TEST_F(DragDropTest, FloatingIconReplacesTheCellBeyondHalfAWorldUnit) {
  Begin(0);
  world.Step();
  const engine::Vec3 home = CellCenter(0);
  MoveNodeTo(home + engine::Vec3{0.4f, 0, 0});
  EXPECT_TRUE(ContentShown(0));
  EXPECT_FALSE(world.floating->node()->active_self());
  MoveNodeTo(home + engine::Vec3{0.6f, 0, 0});
  EXPECT_FALSE(ContentShown(0));
  ASSERT_TRUE(world.floating->node()->active_self());
  const engine::Vec3 at = engine::LaidOutPosition(world.floating->node());
  EXPECT_NEAR(at.x, home.x + 0.6f, 1e-3);
  EXPECT_NEAR(at.y, home.y, 1e-3);
  // The node sits at the offset from the finger.
  const engine::Vec3 finger = engine::Camera::main()->ScreenToWorld(pointer.position);
  EXPECT_NEAR(at.x - finger.x, 1.5f, 1e-3);
  EXPECT_NEAR(at.y - finger.y, -0.3f, 1e-3);
  End();
  EXPECT_TRUE(ContentShown(0));
  EXPECT_FALSE(world.floating->node()->active_self());
}

TEST_F(DragDropTest, HoverTestsRunAtMostEveryTenthOfASecondAndTheDropClearsThem) {
  Begin(0);
  world.Step();
  MoveNodeTo(world.HitCenter(5));  // first move after the start: tested at once
  EXPECT_TRUE(Highlighted(5));
  std::vector<int> changes;
  for (int f = 1; f <= 14; ++f) {
    world.Step();
    MoveNodeTo(world.HitCenter(f < 3 ? 5 : 6));
    if (Highlighted(6)) {
      changes.push_back(f);
      break;
    }
  }
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_GE(changes[0], 6);
  EXPECT_LE(changes[0], 7);
  EXPECT_FALSE(Highlighted(5));
  MoveNodeTo(world.HitCenter(5));
  End();
  for (int i = 0; i < 7; ++i) EXPECT_FALSE(Highlighted(i)) << i;
}

TEST_F(DragDropTest, AFingerDragThroughTheEventSystemPlacesThePerformer) {
  const engine::Vec2 from = world.cells[4]->node()->GetComponent<engine::RectTransform>()->ScreenCenter();
  const engine::Vec3 finger_end = world.HitCenter(3) - engine::Vec3{1.5f, -0.3f, 0};
  const engine::Vec2 to = engine::Camera::main()->WorldToScreen(finger_end);
  auto& input = world.engine.input();
  input.Push({engine::PointerAction::Down, from});
  world.Step();
  for (int i = 1; i <= 24; ++i) {
    input.Push({engine::PointerAction::Move, engine::Lerp(from, to, i / 24.0f)});
    world.Step();
    if (i == 12) EXPECT_TRUE(world.floating->IsUsing);
  }
  input.Push({engine::PointerAction::Up, to});
  world.Step();
  EXPECT_TRUE(world.Slot(3)->HasMidi());
  EXPECT_EQ(world.Slot(3)->GetIndex(), 5);
  EXPECT_TRUE(world.cells[4]->IsUsing());
  EXPECT_FALSE(world.floating->IsUsing);
  EXPECT_EQ(pulses(), 1u);
  EXPECT_EQ(clicks, 1);
}

// On the shipped cell the unlock button lies over the drag handler: while its sound is locked, a
// drag from the cell carries nothing, and a tap on it is the unlock (the facade is in test mode here,
// so the rewarded advertisement completes at once).
TEST_F(DragDropTest, ALockedCellsUnlockButtonTakesTheTouch) {
  SoundUIItem* locked = world.cells[6];  // the test catalogue's sound 7 is locked
  ASSERT_EQ(locked->Index(), 7);
  ASSERT_TRUE(locked->_btnUnlock->node()->active_self());
  const engine::Vec2 from = locked->node()->GetComponent<engine::RectTransform>()->ScreenCenter();
  const engine::Vec2 to = engine::Camera::main()->WorldToScreen(world.HitCenter(3) - engine::Vec3{1.5f, -0.3f, 0});
  auto& input = world.engine.input();
  auto drag = [&] {
    input.Push({engine::PointerAction::Down, from});
    world.Step();
    for (int i = 1; i <= 24; ++i) {
      input.Push({engine::PointerAction::Move, engine::Lerp(from, to, i / 24.0f)});
      world.Step();
    }
    input.Push({engine::PointerAction::Up, to});
    world.Step();
  };
  drag();
  EXPECT_FALSE(world.Slot(3)->HasMidi());
  EXPECT_FALSE(locked->IsUsing());
  EXPECT_EQ(clicks, 0) << "no drop happened";
  input.Push({engine::PointerAction::Down, from});
  world.Step();
  input.Push({engine::PointerAction::Up, from});
  world.Step();
  EXPECT_EQ(clicks, 1) << "the unlock button's click";
  EXPECT_FALSE(locked->_btnUnlock->node()->active_self());
  // Unlocked, the same finger movement places the performer.
  drag();
  EXPECT_TRUE(world.Slot(3)->HasMidi());
  EXPECT_EQ(world.Slot(3)->GetIndex(), 7);
}

TEST_F(DragDropTest, HighlightIgnoresFilledSlots) {
  world.DropOn(1, 5);
  Begin(0);
  world.Step();
  MoveNodeTo(world.HitCenter(5));
  EXPECT_FALSE(Highlighted(5));
  EXPECT_FALSE(world.Slot(5)->_idleSkeleton->node()->active_self());
}

}  // namespace
}  // namespace stage_testing

namespace stage_testing {
namespace {

// A drag cut short: the cell goes inactive while the finger still carries its icon, so its end-drag
// never comes. The icon must come back and the next drag must work.
struct CutShort {
  const char* name;
  void (*cut)(StageWorld&);
  void (*restore)(StageWorld&);
};

class DragCutShort : public DragDropTest, public ::testing::WithParamInterface<CutShort> {};

TEST_P(DragCutShort, GivesTheFloatingIconBackWithoutDropping) {
  auto& input = world.engine.input();
  const engine::Vec2 from = world.cells[4]->node()->GetComponent<engine::RectTransform>()->ScreenCenter();
  const engine::Vec2 to = engine::Camera::main()->WorldToScreen(world.HitCenter(3) - engine::Vec3{1.5f, -0.3f, 0});
  auto drag = [&](bool cut) {
    input.Push({engine::PointerAction::Down, from});
    world.Step();
    for (int i = 1; i <= 24; ++i) {
      input.Push({engine::PointerAction::Move, engine::Lerp(from, to, i / 24.0f)});
      world.Step();
    }
    if (cut) {
      ASSERT_TRUE(world.floating->IsUsing);
      ASSERT_TRUE(Highlighted(3));
      GetParam().cut(world);
      world.Step();
    }
    input.Push({engine::PointerAction::Up, to});
    world.Step();
  };
  drag(true);
  EXPECT_FALSE(world.floating->IsUsing);
  EXPECT_FALSE(world.floating->node()->active_self());
  EXPECT_FALSE(world.Slot(3)->HasMidi());
  EXPECT_EQ(clicks, 0) << "a cut drag drops nothing";
  SoundUIItemDraggable* handler = world.Draggable(4);
  EXPECT_EQ(handler->node()->local_position, engine::Vec3{});
  EXPECT_TRUE(world.cells[4]->_goContent->active_self());

  GetParam().restore(world);
  world.Step();
  for (int i = 0; i < 7; ++i) EXPECT_FALSE(Highlighted(i)) << "slot " << i;
  drag(false);
  EXPECT_TRUE(world.Slot(3)->HasMidi()) << "the next drag is refused";
  EXPECT_EQ(world.Slot(3)->GetIndex(), 5);
}

INSTANTIATE_TEST_SUITE_P(Stage, DragCutShort,
                         ::testing::Values(CutShort{"PaletteRefilledForASmallerTheme",
                                                    [](StageWorld& w) {
                                                      w.screen->SetTheme(ThemeEnum::Theme2);
                                                      w.screen->LoadSoundList();
                                                    },
                                                    [](StageWorld& w) {
                                                      w.screen->SetTheme(ThemeEnum::Theme1);
                                                      w.screen->LoadSoundList();
                                                    }},
                                           CutShort{"CellHiddenOnTheSameTheme",
                                                    [](StageWorld& w) { w.cells[4]->SetData(nullptr); },
                                                    [](StageWorld& w) { w.screen->LoadSoundList(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace stage_testing

// Pointer event delivery: order over a press-drag-release, clicks, draw-order hits and canvas groups;
// keys offered to their handlers topmost first, and the touches keys make.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/KeyHandler.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Text.h"

namespace engine::test {
namespace {

// Writes "<node>:<event>" for every pointer event it gets into a shared journal.
class Recorder : public Component,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerEnterHandler,
                 public PointerExitHandler,
                 public PointerClickHandler,
                 public BeginDragHandler,
                 public DragHandler,
                 public EndDragHandler {
  MIXSTAGE_COMPONENT(Recorder, "Test.Recorder")

 public:
  // Not owned. It has to be set before the first event arrives, because Note uses it without a
  // check; Record does this.
  std::vector<std::string>* journal = nullptr;
  // Copies of the data of each OnDrag call, so that a test can look at them after the frame.
  std::vector<PointerEventData> drags;

  void OnPointerDown(PointerEventData&) override { Note("Down"); }
  void OnPointerUp(PointerEventData&) override { Note("Up"); }
  void OnPointerEnter(PointerEventData&) override { Note("Enter"); }
  void OnPointerExit(PointerEventData&) override { Note("Exit"); }
  void OnPointerClick(PointerEventData&) override { Note("Click"); }
  void OnBeginDrag(PointerEventData&) override { Note("BeginDrag"); }
  void OnDrag(PointerEventData& d) override {
    drags.push_back(d);
    Note("Drag");
  }
  void OnEndDrag(PointerEventData&) override { Note("EndDrag"); }

 private:
  void Note(const char* what) { journal->push_back(node()->name() + ":" + what); }
};

// The recorders of a test all write into one journal, which makes the order of events between
// different elements visible, and not just the order within one.
class EventSystemTest : public UiFixture {
 protected:
  Recorder* Record(Node* n) {
    auto* r = n->AddComponent<Recorder>();
    r->journal = &journal;
    return r;
  }
  // A button that counts its clicks.
  Button* CountingButton(Node* n, int& clicks) {
    // The counter is captured by reference, so it has to outlive the last click the button can
    // get.
    auto* b = n->AddComponent<Button>();
    b->on_click.AddListener([&clicks] { ++clicks; });
    return b;
  }
  std::vector<std::string> journal;
};

// At 540 x 960 one screen pixel is two canvas units; the canvas centre is pixel (270, 480).
constexpr Vec2 kLeftCentre{170, 480};   // canvas (-200, 0)
// x doubles from the centre: (370 - 270) * 2 = 200. Canvas y grows upwards while pixel y grows
// downwards, so a y offset also changes sign.
constexpr Vec2 kRightCentre{370, 480};  // canvas (200, 0)

// A covers pixels 95 to 245 across and B covers 295 to 445, so the drag begins while the pointer
// is still over A and then crosses a gap-free jump into B.
TEST_F(EventSystemTest, PressDragReleaseAcrossTwoElements) {
  Record(AddElement(canvas, "A", {-200, 0}, {300, 300}));
  Record(AddElement(canvas, "B", {200, 0}, {300, 300}));

  Frame({{PointerAction::Down, kLeftCentre}});
  Frame({{PointerAction::Move, {175, 480}}});  // 5 pixels: still under the drag threshold
  Frame({{PointerAction::Move, {200, 480}}});  // 30 pixels: the drag begins
  Frame({{PointerAction::Move, kRightCentre}});
  Frame({{PointerAction::Up, kRightCentre}});

  // Enter and Exit follow the pointer, but Drag, Up and EndDrag stay with A, where the press
  // began. B gets no Up, and neither element gets a Click.
  std::vector<std::string> expected{"A:Enter", "A:Down", "A:BeginDrag", "A:Drag",   "A:Exit",
                                    "B:Enter", "A:Drag", "A:Up",        "A:EndDrag"};
  EXPECT_EQ(journal, expected);
}

TEST_F(EventSystemTest, DragDataCarriesPressPositionAndDelta) {
  auto* a = Record(AddElement(canvas, "A", {-200, 0}, {300, 300}));
  Frame({{PointerAction::Down, kLeftCentre}});
  Frame({{PointerAction::Move, {190, 480}}});
  Frame({{PointerAction::Move, {190, 500}}});
  // The first move is 20 pixels, enough to begin the drag, and already delivers a Drag of its own;
  // the second move delivers the other.
  ASSERT_EQ(a->drags.size(), 2u);
  EXPECT_EQ(a->drags[1].press_position, kLeftCentre);
  EXPECT_EQ(a->drags[1].position, (Vec2{190, 500}));
  // The delta is measured from the previous position. From the press it would be (20, 20).
  EXPECT_EQ(a->drags[1].delta, (Vec2{0, 20}));
  EXPECT_TRUE(a->drags[1].dragging);
  EXPECT_EQ(a->drags[1].pointer_press.get(), a->node());
}

TEST_F(EventSystemTest, ReleaseOverThePressedElementClicks) {
  Record(AddElement(canvas, "A", {-200, 0}, {300, 300}));
  Frame({{PointerAction::Down, kLeftCentre}});
  // 5 pixels each way is about 7 in all, still too little to begin a drag, so the release counts
  // as a click.
  Frame({{PointerAction::Move, {175, 485}}});
  Frame({{PointerAction::Up, {175, 485}}});
  EXPECT_EQ(journal, (std::vector<std::string>{"A:Enter", "A:Down", "A:Up", "A:Click"}));
}

TEST_F(EventSystemTest, DragBackOntoThePressedElementGivesNoClick) {
  Record(AddElement(canvas, "A", {-200, 0}, {300, 300}));
  Frame({{PointerAction::Down, kLeftCentre}});
  // 50 pixels begin a drag, yet x = 220 is still inside A, which ends at 245. It is the drag that
  // rules out the click, not leaving the element.
  Frame({{PointerAction::Move, {220, 480}}});
  Frame({{PointerAction::Up, kLeftCentre}});
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "A:Click"), 0) << testing::PrintToString(journal);
  // EndDrag being last also shows that nothing is sent after the drag has ended.
  EXPECT_EQ(journal.back(), "A:EndDrag");
}

TEST_F(EventSystemTest, ReleaseElsewhereSendsUpToThePressedElementOnly) {
  Record(AddElement(canvas, "A", {-200, 0}, {300, 300}));
  Record(AddElement(canvas, "B", {200, 0}, {300, 300}));
  // Both events arrive in one frame with no Move between them, so the release itself has to notice
  // that the pointer is elsewhere.
  Frame({{PointerAction::Down, kLeftCentre}, {PointerAction::Up, kRightCentre}});
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "A:Up"), 1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "B:Up"), 0);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "B:Click"), 0);
}

TEST_F(EventSystemTest, TappingTheScreenCentreOfANestedTurnedRectHitsIt) {
  int clicks = 0;
  Node* parent = AddElement(canvas, "Parent", {-150, 300}, {200, 200});
  parent->local_euler.z = 30;
  // The parent's rect overlaps the child's. With the parent out of the hit test, a tap that misses
  // the child cannot land on the parent instead.
  parent->GetComponent<Image>()->raycast_target = false;
  Node* child = AddElement(parent, "Child", {80, 0}, {40, 40});
  CountingButton(child, clicks);
  Vec2 at = child->GetComponent<RectTransform>()->ScreenCenter();
  // The child sits 80 canvas units along the parent's turned x axis: 40 pixels at 30 degrees.
  EXPECT_NEAR(at.x, 270 - 75 + 40 * std::cos(30 * kDegToRad), 1e-3);
  // The turn lifts the child by 40 * 0.5 = 20 pixels, and up means a smaller pixel y: 480 - 150 -
  // 20 = 310.
  EXPECT_NEAR(at.y, 480 - 150 - 40 * std::sin(30 * kDegToRad), 1e-3);
  Tap(at);
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, TextOnAButtonPassesTheClickToTheButton) {
  int clicks = 0;
  Node* button = AddElement(canvas, "Button", {0, 0}, {400, 200});
  CountingButton(button, clicks);
  Node* label = button->AddChild("Label");
  // The label fills the button, so the tap below lands on the text and not beside it.
  label->AddComponent<RectTransform>()->Stretch();
  label->AddComponent<Text>()->text = "Play";
  // The hit is the label, which has no click handler of its own, so the click has to find its way
  // up to the button.
  EXPECT_EQ(EventSystem::Raycast({270, 480}), label);
  Tap({270, 480});
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, ClickGoesToTheTopmostOfOverlappingElements) {
  int bottom_clicks = 0, top_clicks = 0;
  Node* bottom = AddElement(canvas, "Bottom", {0, 0}, {400, 400});
  Node* top = AddElement(canvas, "Top", {50, 0}, {400, 400});
  CountingButton(bottom, bottom_clicks);
  CountingButton(top, top_clicks);

  // Pixel 280 is canvas x = 20, inside both Bottom (-200 to 200) and Top (-150 to 250).
  Tap({280, 480});
  EXPECT_EQ(top_clicks, 1);
  EXPECT_EQ(bottom_clicks, 0);

  // Draw order is sibling order: moving Top first puts Bottom above it.
  top->MoveToFirst();
  Tap({280, 480});
  EXPECT_EQ(bottom_clicks, 1);
  EXPECT_EQ(top_clicks, 1);

  // Outside the overlap only the element there is hit.
  Tap({(-190.0f + 540) / 2, 480});
  // Pixel 175 is canvas x = -190: inside Bottom, which starts at -200, but left of Top, which
  // starts at -150.
  EXPECT_EQ(bottom_clicks, 2);
}

TEST_F(EventSystemTest, ElementsWithoutRaycastTargetOrInactiveAreNotHit) {
  int bottom_clicks = 0, top_clicks = 0;
  Node* bottom = AddElement(canvas, "Bottom", {0, 0}, {400, 400});
  Node* top = AddElement(canvas, "Top", {0, 0}, {400, 400});
  CountingButton(bottom, bottom_clicks);
  CountingButton(top, top_clicks);
  top->GetComponent<Image>()->raycast_target = false;
  Tap({270, 480});
  // Put back so that the second tap tests the inactive node alone.
  top->GetComponent<Image>()->raycast_target = true;
  top->SetActive(false);
  Tap({270, 480});
  EXPECT_EQ(bottom_clicks, 2);
  EXPECT_EQ(top_clicks, 0);
}

// One row of the table: the settings of the group on Top, those of the group above it, and who
// should get the click. Bottom lies under Top and outside both groups.
struct GroupCase {
  const char* name;
  float alpha;
  bool blocks_raycasts;
  // Unlike blocks_raycasts, this does not let the hit through: the element still takes it, and the
  // click is lost.
  bool interactable;
  bool parent_blocks;  // a group above the top element's group
  bool ignore_parent_groups;
  const char* clicked;  // "Top", "Bottom" or "none"
};

// Parameterised test names and failure messages show the case by its name.
void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.name; }

// Alpha has no say in hits: the first row is invisible and still clicked. In the last two rows the
// parent lets hits through, and what decides is whether Top's group ignores it.
const GroupCase kGroupCases[] = {
    {"invisible group still blocks", 0, true, true, true, false, "Top"},
    {"invisible group lets hits through", 0, false, true, true, false, "Bottom"},
    {"visible group lets hits through", 1, false, true, true, false, "Bottom"},
    {"not interactable swallows the click", 1, true, false, true, false, "none"},
    {"child group cannot undo a parent that lets hits through", 1, true, true, false, false, "Bottom"},
    {"child group that ignores its parents takes hits again", 1, true, true, false, true, "Top"},
};

// Takes the canvas and counting buttons from EventSystemTest and adds a GroupCase as the
// parameter, so the test body runs once for each row.
class CanvasGroupInputTest : public EventSystemTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(CanvasGroupInputTest, GroupDecidesWhoGetsTheClick) {
  const GroupCase& c = GetParam();
  int bottom_clicks = 0, top_clicks = 0;
  CountingButton(AddElement(canvas, "Bottom", {0, 0}, {400, 400}), bottom_clicks);
  // Added after Bottom, so everything under it is drawn above Bottom. It also carries the parent
  // group, which therefore affects Top but not Bottom.
  Node* holder = canvas->AddChild("Holder");
  holder->AddComponent<RectTransform>()->Stretch();
  holder->AddComponent<CanvasGroup>()->blocks_raycasts = c.parent_blocks;
  Node* top = AddElement(holder, "Top", {0, 0}, {400, 400});
  CountingButton(top, top_clicks);
  auto* group = top->AddComponent<CanvasGroup>();
  group->alpha = c.alpha;
  group->blocks_raycasts = c.blocks_raycasts;
  group->interactable = c.interactable;
  group->ignore_parent_groups = c.ignore_parent_groups;

  Tap({270, 480});
  std::string clicked = top_clicks ? "Top" : bottom_clicks ? "Bottom" : "none";
  EXPECT_EQ(clicked, c.clicked);
  // The string above names Top even if both were clicked, so a click delivered twice has to be
  // caught here.
  EXPECT_LE(top_clicks + bottom_clicks, 1);
}

// googletest accepts only letters, digits and underscores in a parameter name, so "invisible group
// still blocks" becomes "invisible_group_still_blocks". Two rows must not end up with the same
// name.
INSTANTIATE_TEST_SUITE_P(Table, CanvasGroupInputTest, ::testing::ValuesIn(kGroupCases), [](const auto& info) {
  std::string n = info.param.name;
  // The cast matters because isalnum is undefined for a negative char.
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

TEST_F(EventSystemTest, GroupAlphaMultipliesDownTheTree) {
  Node* outer = canvas->AddChild("Outer");
  outer->AddComponent<CanvasGroup>()->alpha = 0.5f;
  Node* inner = outer->AddChild("Inner");
  inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
  Node* leaf = inner->AddChild("Leaf");
  // 0.5 * 0.5 = 0.25; the leaf has no group and takes the product of those above it.
  EXPECT_FLOAT_EQ(ResolveGroups(leaf).alpha, 0.25f);
  inner->GetComponent<CanvasGroup>()->ignore_parent_groups = true;
  // The inner group now cuts off the outer one, which leaves its own 0.5.
  EXPECT_FLOAT_EQ(ResolveGroups(leaf).alpha, 0.5f);
}

// Moves its element onto the screen centre during Update.
class MoveInUpdate : public Component {
  MIXSTAGE_COMPONENT(MoveInUpdate, "Test.MoveInUpdate")

 protected:
  void Update() override { GetComponent<RectTransform>()->anchored_position = {0, 0}; }
};

TEST_F(EventSystemTest, HitTestSeesWhereAScriptMovedAnElement) {
  int clicks = 0;
  // This is pixel (70, 130), far from the tap, so a hit test that used the old rect would miss.
  Node* n = AddElement(canvas, "Mover", {-400, 700}, {100, 100});
  CountingButton(n, clicks);
  n->AddComponent<MoveInUpdate>();
  Frame();  // Update moves it; nothing reads its rect before the next frame's input
  Tap({270, 480});
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, ButtonListenersAndInteractable) {
  int clicks = 0;
  Node* n = AddElement(canvas, "Button", {0, 0}, {400, 400});
  Button* b = CountingButton(n, clicks);
  b->on_click.AddListener([&clicks] { clicks += 10; });
  Tap({270, 480});
  // 1 from the counting listener and 10 from the second one, so both ran, once each.
  EXPECT_EQ(clicks, 11);
  b->interactable = false;
  Tap({270, 480});
  EXPECT_EQ(clicks, 11);
  // Made interactable again so that the last tap fails to count for one reason alone, the missing
  // listeners.
  b->interactable = true;
  b->on_click.RemoveAllListeners();
  Tap({270, 480});
  EXPECT_EQ(clicks, 11);
}

TEST_F(EventSystemTest, PressedButtonTintsItsImageUntilRelease) {
  int clicks = 0;
  Node* n = AddElement(canvas, "Button", {0, 0}, {400, 400});
  Button* b = CountingButton(n, clicks);
  // Down and Up go in separate frames so that the tint can be read while the button is held.
  Frame({{PointerAction::Down, {270, 480}}});
  EXPECT_EQ(n->GetComponent<Image>()->state_tint, b->pressed_color);
  Frame({{PointerAction::Up, {270, 480}}});
  EXPECT_EQ(n->GetComponent<Image>()->state_tint, (Color{1, 1, 1, 1}));
}

TEST_F(EventSystemTest, HandlerDestroyingItsNodeMidPressIsSafe) {
  int clicks = 0;
  Node* n = AddElement(canvas, "Button", {0, 0}, {400, 400});
  Button* b = CountingButton(n, clicks);
  // The node dies inside its own click, while the event is still being delivered. From the first
  // tap on, n and b dangle, so the test reads nothing but the counter.
  b->on_click.AddListener([n] { DestroyImmediate(n); });
  Tap({270, 480});
  // Nothing is left at that spot, so the count has to stay at 1.
  Tap({270, 480});
  EXPECT_EQ(clicks, 1);
}

// Writes "<node>:<key>" for each key it is offered; uses the keys it is told to.
class KeyRecorder : public Component, public KeyHandler {
  MIXSTAGE_COMPONENT(KeyRecorder, "Test.KeyRecorder")

 public:
  std::vector<std::string>* journal = nullptr;
  // The one key that OnKey reports as used; other keys are noted and passed on.
  Key uses = Key::None;
  bool OnKey(const KeyEvent& key, EventSystem&) override {
    // Noted before the answer is given, so the journal shows each key offered, used or not. M with
    // shift on Above gives "Above:M+shift".
    journal->push_back(node()->name() + ":" + std::string(KeyName(key.key)) + (key.shift ? "+shift" : ""));
    // True ends the search; false lets the key go on to the next handler below.
    return key.key == uses;
  }
};

TEST_F(EventSystemTest, KeysGoToTheTopmostHandlerFirstUntilOneUsesThem) {
  auto recorder = [&](Node* parent, const char* name, Key uses) {
    auto* r = parent->AddChild(name)->AddComponent<KeyRecorder>();
    r->journal = &journal;
    r->uses = uses;
    return r;
  };
  recorder(canvas, "Below", Key::M);
  Node* panel = canvas->AddChild("Panel");
  recorder(panel, "Above", Key::Escape);
  // Last among its siblings, so it would be offered M first and use it if inactive nodes were
  // asked.
  recorder(canvas, "Hidden", Key::M)->node()->SetActive(false);
  engine.input().PushKey({Key::Escape});
  engine.input().PushKey({Key::M, true});
  Frame();
  // Above uses Escape, so Below does not see it. Above does not use M, so M goes on to Below.
  EXPECT_EQ(journal, (std::vector<std::string>{"Above:Escape", "Above:M+shift", "Below:M+shift"}));
  // Filters (a view over the game) see keys first, and keys nobody takes never pile up.
  journal.clear();
  engine.input().AddKeyFilter(this, [](const KeyEvent& k) { return k.key == Key::Tab; });
  engine.input().PushKey({Key::Tab});
  // Twice as many as the queue holds, to show that the surplus is dropped and the queue does not
  // grow.
  for (size_t i = 0; i < 2 * Input::kMaxQueuedKeys; ++i) engine.input().PushKey({Key::Enter});
  EXPECT_EQ(engine.input().TakeKeys().size(), Input::kMaxQueuedKeys);
  engine.input().RemoveFilters(this);
  Frame();
  // TakeKeys emptied the queue, so this frame has no keys to offer.
  EXPECT_TRUE(journal.empty());
}

TEST_F(EventSystemTest, TouchesMadeForKeysGoWhereAFingerWouldAndWaitForAPressToEnd) {
  int clicks = 0;
  Record(AddElement(canvas, "A", {-200, 0}, {300, 300}));
  CountingButton(AddElement(canvas, "B", {200, 0}, {300, 300}), clicks);
  // A filter that takes every touch (a full-screen advertisement) does not see them.
  engine.input().AddFilter(this, [](const PointerEvent&) { return true; });
  // No Frame follows before the checks, so the press and release have to be delivered within the
  // call.
  EXPECT_TRUE(events->Tap(kRightCentre));
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(events->Drag(kLeftCentre, kRightCentre));
  // The touch jumps from A to B in a single move, so Exit comes before BeginDrag here, while a
  // finger that begins its drag inside A gets them the other way round. B has no Recorder and
  // leaves no entries.
  EXPECT_EQ(journal,
            (std::vector<std::string>{"A:Enter", "A:Down", "A:Exit", "A:BeginDrag", "A:Drag", "A:Up", "A:EndDrag"}));
  engine.input().RemoveFilters(this);
  // While a finger is down, no touch is made for a key.
  Frame({{PointerAction::Down, kLeftCentre}});
  // The result is false, and the unchanged click count below shows that the refused touch is
  // dropped, not saved for later.
  EXPECT_FALSE(events->Tap(kRightCentre));
  EXPECT_FALSE(events->Drag(kRightCentre, kLeftCentre));
  EXPECT_EQ(clicks, 1);
  Frame({{PointerAction::Up, kLeftCentre}});
  // Letting go of the finger is enough to make such touches possible again.
  EXPECT_TRUE(events->Tap(kRightCentre));
  EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace engine::test

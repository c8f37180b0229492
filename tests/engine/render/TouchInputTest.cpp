// Touches through the window under SDL's dummy video driver: fingers become the one pointer, scaled
// from SDL's 0..1 positions to window pixels; with the multi-touch switch off a second finger is
// ignored until the first lifts; mouse events SDL makes from touches never press a second time.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/render/Window.h"

namespace engine::test {
namespace {

// A finger event to push at the window. The id tells fingers apart across events, so a motion or
// lift belongs to the touch that began with the same id.
struct Finger {
  Uint32 type;
  SDL_FingerID id;
  float x, y;  // 0..1 across the window
};

struct Expected {
  PointerAction action;
  Vec2 position;
};

// All of a case's fingers are queued before a single poll, and pointer is the complete ordered
// result. An ignored finger therefore shows up as an absent entry: the second-finger case puts six
// events in and gets three out.
struct TouchCase {
  const char* name;
  bool multi_touch;
  std::vector<Finger> fingers;
  std::vector<Expected> pointer;
};

// The window is 540 x 960: (0.5, 0.25) is pixel (270, 240).
const TouchCase kTouchCases[] = {
    {"OneFingerDragsThePointer",
     false,
     {{SDL_FINGERDOWN, 1, 0.5f, 0.25f}, {SDL_FINGERMOTION, 1, 0.6f, 0.5f}, {SDL_FINGERUP, 1, 0.6f, 0.5f}},
     {{PointerAction::Down, {270, 240}}, {PointerAction::Move, {324, 480}}, {PointerAction::Up, {324, 480}}}},
    {"ASecondFingerIsIgnoredWhileTheFirstIsDown",
     false,
     {{SDL_FINGERDOWN, 1, 0.5f, 0.25f},
      {SDL_FINGERDOWN, 2, 0.1f, 0.1f},
      {SDL_FINGERMOTION, 2, 0.2f, 0.2f},
      {SDL_FINGERMOTION, 1, 0.5f, 0.5f},
      {SDL_FINGERUP, 2, 0.2f, 0.2f},
      {SDL_FINGERUP, 1, 0.5f, 0.5f}},
     {{PointerAction::Down, {270, 240}}, {PointerAction::Move, {270, 480}}, {PointerAction::Up, {270, 480}}}},
    {"AFingerAfterTheFirstLiftedTakesThePointer",
     false,
     {{SDL_FINGERDOWN, 1, 0.5f, 0.25f},
      {SDL_FINGERUP, 1, 0.5f, 0.25f},
      {SDL_FINGERDOWN, 7, 0.25f, 0.5f},
      {SDL_FINGERUP, 7, 0.25f, 0.5f}},
     {{PointerAction::Down, {270, 240}},
      {PointerAction::Up, {270, 240}},
      {PointerAction::Down, {135, 480}},
      {PointerAction::Up, {135, 480}}}},
    {"WithMultiTouchOnEveryFingerReachesThePointer",
     true,
     {{SDL_FINGERDOWN, 1, 0.5f, 0.25f},
      {SDL_FINGERDOWN, 2, 0.25f, 0.5f},
      {SDL_FINGERUP, 2, 0.25f, 0.5f},
      {SDL_FINGERUP, 1, 0.5f, 0.25f}},
     {{PointerAction::Down, {270, 240}},
      {PointerAction::Down, {135, 480}},
      {PointerAction::Up, {135, 480}},
      {PointerAction::Up, {270, 240}}}},
};

class TouchInputTest : public ::testing::TestWithParam<TouchCase> {
 protected:
  void SetUp() override {
    // A skip here also returns from SetUp, so a window that failed to open is never polled, and
    // GoogleTest does not run the test body.
    if (!window.ok()) GTEST_SKIP() << "no video driver for a window: " << window.error();
    // Opening a window can queue events of its own. Polling them and discarding what reached the
    // input leaves only the test's own events for the later Take.
    window.PollEvents();
    engine.input().Take();
  }
  // SDL copies the event into its queue, so the local may go out of scope at once.
  static void Push(const Finger& f) {
    SDL_Event e{};
    e.type = f.type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = f.id;
    e.tfinger.x = f.x;
    e.tfinger.y = f.y;
    SDL_PushEvent(&e);
  }
  // Must stay above window, which is constructed with a reference to it and destroyed first.
  Engine engine;
  Window window{engine};
};

TEST_P(TouchInputTest, FingersBecomeThePointer) {
  const TouchCase& c = GetParam();
  engine.app().multi_touch_enabled = c.multi_touch;
  for (const Finger& f : c.fingers) Push(f);
  window.PollEvents();
  const std::vector<PointerEvent> events = engine.input().Take();
  // Fatal, because the loop indexes the expected list by the actual events and would read past its
  // end if extra ones came through.
  ASSERT_EQ(events.size(), c.pointer.size());
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].action, c.pointer[i].action) << "event " << i;
    EXPECT_EQ(events[i].position, c.pointer[i].position) << "event " << i;
  }
}

// Case names become part of the test names, so they have to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Touches, TouchInputTest, ::testing::ValuesIn(kTouchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TouchInputTest, MouseEventsMadeFromTouchesDoNotPressAgain) {
  engine.app().multi_touch_enabled = false;
  Push({SDL_FINGERDOWN, 1, 0.5f, 0.25f});
  SDL_Event mouse{};
  mouse.type = SDL_MOUSEBUTTONDOWN;
  // SDL marks mouse events it synthesizes from a touch with this id, which is how they can be told
  // from a real mouse.
  mouse.button.which = SDL_TOUCH_MOUSEID;
  mouse.button.button = SDL_BUTTON_LEFT;
  mouse.button.x = 270;
  mouse.button.y = 240;
  SDL_PushEvent(&mouse);
  // The same struct serves for the release, as the press already sits in the queue as a copy.
  mouse.type = SDL_MOUSEBUTTONUP;
  SDL_PushEvent(&mouse);
  Push({SDL_FINGERUP, 1, 0.5f, 0.25f});
  window.PollEvents();
  const std::vector<PointerEvent> events = engine.input().Take();
  // A synthesized press or release that got through would raise this count above the finger's own
  // down and up.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].action, PointerAction::Down);
  EXPECT_EQ(events[1].action, PointerAction::Up);
}

}  // namespace
}  // namespace engine::test

// The window under SDL's dummy video driver: mouse events become pointer input, closing asks to quit,
// and the engine's screen size follows the window.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/platform/Device.h"
#include "engine/render/Window.h"

namespace engine::test {
namespace {

// Pushes hand-made SDL events onto SDL's queue, has the window poll them and reads the result back
// from the engine: pointer input or a quit request. The size test needs no events, because opening
// the window already sets the engine's screen size. The fixture gives each test its own engine and
// window, and skips the test when no window can be opened.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!window.ok()) GTEST_SKIP() << "no video driver for a window: " << window.error();
  }
  static void PushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, so the coordinates must go into the member that matches the type.
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
  }
  // Declared before the window, which is built from it and must be destroyed first.
  Engine engine;
  Window window{engine};
};

TEST_F(WindowTest, OpensPortraitAndSetsTheScreenSize) {
  EXPECT_EQ(engine.device().screen_width(), 540);
  EXPECT_EQ(engine.device().screen_height(), 960);
  EXPECT_EQ(engine.device().orientation(), Orientation::Portrait);
  EXPECT_STREQ(SDL_GetWindowTitle(window.sdl_window()), "MixStage");
}

TEST_F(WindowTest, MouseEventsBecomePointerEventsInWindowPixels) {
  // Discards whatever opening the window queued, so the count of three below covers just the
  // pushed events.
  window.PollEvents();
  engine.input().Take();
  PushMouse(SDL_MOUSEBUTTONDOWN, 10, 20);
  PushMouse(SDL_MOUSEMOTION, 30, 40);
  PushMouse(SDL_MOUSEBUTTONUP, 50, 60);
  window.PollEvents();
  auto events = engine.input().Take();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].action, PointerAction::Down);
  EXPECT_EQ(events[0].position, (Vec2{10, 20}));
  EXPECT_EQ(events[1].action, PointerAction::Move);
  EXPECT_EQ(events[2].action, PointerAction::Up);
  EXPECT_EQ(events[2].position, (Vec2{50, 60}));
}

TEST_F(WindowTest, ClosingTheWindowAsksTheApplicationToQuit) {
  EXPECT_FALSE(engine.app().quit_requested());
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  window.PollEvents();
  EXPECT_TRUE(engine.app().quit_requested());
}

}  // namespace
}  // namespace engine::test

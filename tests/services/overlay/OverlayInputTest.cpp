// Touches and the overlay: what lands on an advertisement is the advertisement's, the rest is the
// game's, and a press begun on the game stays the game's whatever comes up meanwhile.
#include "services/overlay/ServiceOverlay.h"

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "services/ads/AdFixture.h"

namespace {

using engine::PointerAction;
using engine::PointerEvent;

class OverlayInputTest : public testing_support::AdTest {
 protected:
  services::AdViewId ShowBanner(services::AdFormat format = services::AdFormat::Banner) {
    services::AdView v;
    v.format = format;
    v.visible = v.filled = true;
    v.on_click = [this] { clicks.push_back("banner"); };
    return overlay().Add(v);
  }
  services::AdViewId ShowFullScreen() {
    services::AdView v;
    v.format = services::AdFormat::Interstitial;
    v.visible = v.filled = true;
    v.closable = true;
    v.on_click = [this] { clicks.push_back("creative"); };
    v.on_close = [this] { clicks.push_back("close"); };
    return overlay().Add(v);
  }
  std::vector<PointerAction> GameGets() {
    std::vector<PointerAction> out;
    for (const PointerEvent& e : engine.input().Take()) out.push_back(e.action);
    return out;
  }
  void Push(PointerAction a, float x, float y) { engine.input().Push({a, {x, y}}); }
  std::vector<std::string> clicks;
};

TEST_F(OverlayInputTest, TouchesOnABannerAreItsAndTheRestPassThrough) {
  ShowBanner();
  Push(PointerAction::Down, 270, 940);
  Push(PointerAction::Move, 275, 938);
  Push(PointerAction::Up, 275, 938);
  EXPECT_TRUE(GameGets().empty());
  EXPECT_EQ(clicks, std::vector<std::string>{"banner"});
  // A press that leaves the banner before it is released is no click, and still not the game's.
  Push(PointerAction::Down, 270, 940);
  Push(PointerAction::Move, 270, 500);
  Push(PointerAction::Up, 270, 500);
  EXPECT_TRUE(GameGets().empty());
  EXPECT_EQ(clicks.size(), 1u);
  // Above the banner everything is the game's, even a release over the banner.
  Push(PointerAction::Down, 270, 500);
  Push(PointerAction::Up, 270, 940);
  EXPECT_EQ(GameGets(), (std::vector<PointerAction>{PointerAction::Down, PointerAction::Up}));
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(OverlayInputTest, AFullScreenViewTakesEveryTouchButLetsTheGameFinishItsPress) {
  Push(PointerAction::Down, 100, 100);  // the game's press
  ShowFullScreen();
  Push(PointerAction::Move, 120, 120);
  Push(PointerAction::Up, 120, 120);
  EXPECT_EQ(GameGets(), (std::vector<PointerAction>{PointerAction::Down, PointerAction::Move, PointerAction::Up}));
  Push(PointerAction::Down, 270, 480);
  Push(PointerAction::Up, 270, 480);
  EXPECT_TRUE(GameGets().empty());
  EXPECT_EQ(clicks, std::vector<std::string>{"creative"});
  Tap("close");
  EXPECT_EQ(clicks, (std::vector<std::string>{"creative", "close"}));
  EXPECT_EQ(overlay().full_screen(), nullptr);
  Push(PointerAction::Down, 270, 480);
  EXPECT_EQ(GameGets(), std::vector<PointerAction>{PointerAction::Down});
}

// Keys belong to no one while a full-screen view covers the game; with only a banner up they pass.
TEST_F(OverlayInputTest, AFullScreenViewTakesEveryKey) {
  ShowBanner();
  engine.input().PushKey({engine::Key::Enter});
  EXPECT_EQ(engine.input().TakeKeys().size(), 1u);
  ShowFullScreen();
  engine.input().PushKey({engine::Key::Escape});
  engine.input().PushKey({engine::Key::Enter});
  EXPECT_TRUE(engine.input().TakeKeys().empty());
  Tap("close");
  engine.input().PushKey({engine::Key::Escape});
  EXPECT_EQ(engine.input().TakeKeys().size(), 1u);
}

TEST_F(OverlayInputTest, NativeWidgetsCountTapsThatStartAndEndOnThem) {
  engine::Scene* scene = engine.scenes().CreateScene("Native");
  engine::Node* canvas = scene->CreateRoot("Canvas");
  canvas->AddComponent<engine::Canvas>();
  engine::Node* cta = canvas->AddChild("cta");
  cta->AddComponent<engine::RectTransform>()->SetFixed({0.5f, 0.5f}, {200, 100}, {0, 0});  // 100 x 50 px at the centre
  int native_clicks = 0, impressions = 0;
  cta->SetActive(false);
  overlay().RegisterNative(
      {engine::Handle<engine::Node>(cta)}, [&] { ++native_clicks; }, [&] { ++impressions; });
  Frames(2);
  EXPECT_EQ(impressions, 0);  // not on screen yet
  cta->SetActive(true);
  Frames(2);
  EXPECT_EQ(impressions, 1);
  struct Case {
    engine::Vec2 down, up;
    int clicks;
  };
  for (const Case& c :
       {Case{{270, 480}, {280, 490}, 1}, Case{{270, 480}, {270, 700}, 0}, Case{{100, 100}, {270, 480}, 0}}) {
    native_clicks = 0;
    Push(PointerAction::Down, c.down.x, c.down.y);
    Push(PointerAction::Up, c.up.x, c.up.y);
    EXPECT_EQ(native_clicks, c.clicks);
    EXPECT_EQ(GameGets().size(), 2u) << "the widgets are the game's: it hears the touches too";
  }
}

}  // namespace

// Screen adaptation and the small timed helpers: the aspect presets on real screen sizes, once per
// creation, the delayed designer event, and the frame-rate readout.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFixture.h"
#include "framework/FrameworkClasses.h"
#include "framework/ui/AdaptiveResolution.h"
#include "framework/ui/AutoInvokeWithDelay.h"
#include "framework/ui/FPSDisplay.h"

using Framework::AdaptiveResolution;

namespace {

// A camera whose size a designer-wired event sets.
class Lens : public engine::Component {
  // The name given here is the prefix by which designer events find the class, as in
  // "Test.Lens.SetSize".
  MIXSTAGE_COMPONENT(Lens, "Test.Lens")
 public:
  float size = 10;
};

class ScreenAdaptationTest : public engine::test::UiFixture {
 protected:
  ScreenAdaptationTest() {
    Framework::RegisterFrameworkClasses(engine.classes());
    engine.classes().Add<Lens>().Action("SetSize",
                                        [](Lens& lens, const engine::Json& size) { lens.size = size.get<float>(); });
    AdaptiveResolution::OnAdapt->Subscribe(this, [this](float ortho, float perspective) {
      adapted.push_back({ortho, perspective});
    });
  }

  // A lens whose size the component sets through its designer event.
  AdaptiveResolution* Adapter(int width, int height) {
    // The component adapts as soon as it is added, without waiting for a frame. The screen size
    // therefore has to be set first, and the event wired while the component is still held by the
    // unique_ptr.
    engine.device().set_screen_size(width, height);
    engine::Node* n = scene->CreateRoot("Main Camera");
    camera = n->AddComponent<Lens>();
    auto made = std::make_unique<AdaptiveResolution>();
    // The null argument lets the event's own value through, so SetSize receives the orthographic
    // size. A call with an argument, like the false given to SetActive further down, uses that
    // instead.
    made->OnAdaptOrthoSize.calls.push_back({n, "Test.Lens.SetSize", nullptr});
    return static_cast<AdaptiveResolution*>(n->AddComponent(std::move(made)));
  }

  std::vector<std::pair<float, float>> adapted;
  Lens* camera = nullptr;
};

struct AspectCase {
  int width, height;
  float ortho, perspective;  // 0: no preset matches and nothing is set
};

TEST_F(ScreenAdaptationTest, ThePresetsPickTheSizesForEachScreen) {
  const AspectCase cases[] = {
      {1080, 1920, 10, 60},         // the base aspect: "Iphone8", exactly the base sizes
      {1920, 1080, 10, 60},         // turned: the same aspect
      {1080, 2160, 11.25f, 67.5f},  // exactly 2.0 is not above "IphoneX": "Iphone8"
      {1170, 2532, 10 * 2532.f / 1170 / 1.7777778f, 60 * 2532.f / 1170 / 1.7777778f},  // 19.5 : 9, "IphoneX"
      {1536, 2048, 7.5f, 45},                                                          // 4 : 3, "Ipad"
      {1000, 1300, 0, 0},  // exactly 1.3: squarer than every preset
      {1000, 1000, 0, 0},
  };
  for (const AspectCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    adapted.clear();
    AdaptiveResolution* a = Adapter(c.width, c.height);
    EXPECT_FLOAT_EQ(a->CurAspect(), float(std::max(c.width, c.height)) / float(std::min(c.width, c.height)));
    EXPECT_FLOAT_EQ(a->CurOrthoSize(), c.ortho);
    EXPECT_FLOAT_EQ(a->CurPerspectiveSize(), c.perspective);
    if (c.ortho == 0) {
      EXPECT_TRUE(adapted.empty());
      EXPECT_EQ(camera->size, 10) << "the camera keeps its size";
    } else {
      ASSERT_EQ(adapted.size(), 1u);
      EXPECT_FLOAT_EQ(adapted[0].first, c.ortho);
      EXPECT_FLOAT_EQ(adapted[0].second, c.perspective);
      EXPECT_FLOAT_EQ(camera->size, c.ortho);
    }
    engine::DestroyImmediate(camera->node());
  }
}

// The adaptation runs once per creation: a resized window or a turned screen later changes nothing
// until a new component is made.
TEST_F(ScreenAdaptationTest, AdaptsOncePerCreationWhateverTheScreenDoesLater) {
  AdaptiveResolution* a = Adapter(1080, 1920);
  ASSERT_EQ(adapted.size(), 1u);
  for (auto [width, height] : {std::pair{1920, 1080}, std::pair{1536, 2048}, std::pair{1170, 2532}}) {
    engine.device().set_screen_size(width, height);
    engine.StepSimFrames(2);
  }
  EXPECT_EQ(adapted.size(), 1u);
  EXPECT_FLOAT_EQ(a->CurAspect(), 1920.f / 1080.f);
  EXPECT_FLOAT_EQ(a->CurOrthoSize(), 10);
  EXPECT_FLOAT_EQ(camera->size, 10);
  engine::DestroyImmediate(camera->node());
  AdaptiveResolution* again = Adapter(1536, 2048);
  ASSERT_EQ(adapted.size(), 2u);
  EXPECT_FLOAT_EQ(again->CurOrthoSize(), 7.5f);
  EXPECT_FLOAT_EQ(camera->size, 7.5f);
}

TEST_F(ScreenAdaptationTest, ManualSizesInvertedScalesAndPresetOrder) {
  engine.device().set_screen_size(1080, 2400);  // aspect 2.22
  engine::Node* n = scene->CreateRoot("Adapter");
  auto made = std::make_unique<AdaptiveResolution>();
  // Listed smallest first: sorting puts "tall" before "any", so the manual sizes win.
  made->_adaptiveInfos = {{"any", 1.0f}, {"tall", 2.1f, true, 13, 70}};
  AdaptiveResolution* manual = static_cast<AdaptiveResolution*>(n->AddComponent(std::move(made)));
  EXPECT_FLOAT_EQ(manual->CurOrthoSize(), 13);
  EXPECT_FLOAT_EQ(manual->CurPerspectiveSize(), 70);

  made = std::make_unique<AdaptiveResolution>();
  made->_isInvert = true;
  AdaptiveResolution* inverted = static_cast<AdaptiveResolution*>(n->AddComponent(std::move(made)));
  // Inverting swaps the division: 1.7777778 / 2.2222 is 0.8, so a taller screen gets a smaller
  // size, here 8.
  EXPECT_FLOAT_EQ(inverted->AspectScale(), 1.7777778f / (2400.f / 1080.f));
  EXPECT_FLOAT_EQ(inverted->CurOrthoSize(), 10 * inverted->AspectScale());
}

TEST_F(ScreenAdaptationTest, AutoInvokeFiresAfterItsDelayOnEachActivation) {
  engine::Node* lamp = scene->CreateRoot("Lamp");
  engine::Node* host = scene->CreateRoot("Host");
  // Inactive before the component is added, so the delay starts at the activation below and the
  // frame count is exact.
  host->SetActive(false);
  auto made = std::make_unique<Framework::AutoInvokeWithDelay>();
  made->_delay = 0.5f;
  made->OnInvoke.calls.push_back({lamp, "SetActive", false});
  host->AddComponent(std::move(made));

  host->SetActive(true);
  engine.StepSimFrames(29);
  EXPECT_TRUE(lamp->active_self()) << "0.483 s";
  engine.StepSimFrame();
  EXPECT_FALSE(lamp->active_self()) << "0.5 s";

  // Deactivated before its time: nothing; activated again: a whole new delay.
  lamp->SetActive(true);
  // The event has already fired in this activation, so the host is switched off and on to start a
  // new delay.
  host->SetActive(false);
  host->SetActive(true);
  engine.StepSimFrames(20);
  host->SetActive(false);
  // Counted together, the 20 active and 30 inactive frames would exceed the 30 that the delay
  // needs, yet the lamp stays on. The 29 frames after the next activation show that the first 20
  // were not carried over either.
  engine.StepSimFrames(30);
  EXPECT_TRUE(lamp->active_self());
  host->SetActive(true);
  engine.StepSimFrames(29);
  EXPECT_TRUE(lamp->active_self());
  engine.StepSimFrame();
  EXPECT_FALSE(lamp->active_self());
}

TEST_F(ScreenAdaptationTest, AutoInvokeOnRealTimeIgnoresAFrozenGameAndCanDestroyItsNode) {
  for (bool realtime : {true, false}) {
    SCOPED_TRACE(realtime ? "real time" : "game time");
    // A quarter of a second is 15 frames, and 16 leave one to spare. With the game frozen, the
    // real-time delay runs out and destroys the host, while the game-time one waits until the
    // scale is back at 1.
    engine.time().time_scale = 0;
    engine::Node* host = scene->CreateRoot("Popup");
    auto made = std::make_unique<Framework::AutoInvokeWithDelay>();
    made->_delay = 0.25f;
    made->_useRealtime = realtime;
    made->OnInvoke.calls.push_back({host, "Framework.AutoInvokeWithDelay.DestroySelf", nullptr});
    host->AddComponent(std::move(made));
    // The handle turns false once the node is destroyed, where a plain pointer would be left
    // dangling.
    engine::Handle<engine::Node> alive(host);
    engine.StepSimFrames(16);
    EXPECT_EQ(bool(alive), !realtime);
    engine.time().time_scale = 1;
    engine.StepSimFrames(16);
    EXPECT_FALSE(alive);
  }
}

TEST_F(ScreenAdaptationTest, TheReadoutSmoothsTheFrameTimeAndSizesItselfToTheScreen) {
  EXPECT_EQ(Framework::FPSDisplay::FontSizePixels(2400), 96);
  EXPECT_EQ(Framework::FPSDisplay::LabelHeightPixels(2400), 48);
  // 959 / 25 is 38.36, which is cut to 38.
  EXPECT_EQ(Framework::FPSDisplay::FontSizePixels(959), 38);  // integer divisions
  EXPECT_EQ(Framework::FPSDisplay::Readout(1.0f / 60), "16.7 ms (60 fps)");
  EXPECT_EQ(Framework::FPSDisplay::Readout(0.0333f), "33.3 ms (30 fps)");

  engine::Node* n = canvas->AddChild("FPSDisplay");
  auto* fps = n->AddComponent<Framework::FPSDisplay>();
  engine.StepSimFrames(10);
  // Ten frames of 1/60 s from 0, each closing a tenth of the gap.
  EXPECT_NEAR(fps->deltaTime, (1.0 / 60) * (1 - std::pow(0.9, 10)), 1e-6);
  // The test added no Text to the node; the readout supplies its own.
  auto* text = n->GetComponent<engine::Text>();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text, Framework::FPSDisplay::Readout(fps->deltaTime));
  // 38 pixels of a 960-pixel screen are 76 canvas units.
  EXPECT_EQ(text->font_size, 76);
  // The label must not catch pointer hits meant for elements beneath it.
  EXPECT_FALSE(text->raycast_target);
}

}  // namespace

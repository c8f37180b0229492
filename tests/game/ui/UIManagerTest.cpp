// The view registry: registration order, duplicates, on-demand views from templates, layers, show/hide.
#include <gtest/gtest.h>

#include "../audio/GameAudioFixture.h"
#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/audio/AudioManager.h"
#include "game/ui/FrameWorkUtility.h"
#include "game/ui/ThumbSelectScreen.h"
#include "game/ui/UIManager.h"
#include "game/ui/Views.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Records the order in which views are initialised and shown.
std::vector<std::string>* g_calls = nullptr;

// The entry is written after the base call, with the node's name, so two views of the same class
// can be told apart in the list. Nothing is recorded while g_calls is null.
class ScreenA : public ScreenBase {
  MIXSTAGE_COMPONENT(ScreenA, "ScreenA")
 public:
  void OnInit(UIManager* m) override {
    ScreenBase::OnInit(m);
    if (g_calls) g_calls->push_back("init " + node()->name());
  }
  void OnShow() override {
    ScreenBase::OnShow();
    if (g_calls) g_calls->push_back("show " + node()->name());
  }
};

class PopupA : public PopupBase {
  MIXSTAGE_COMPONENT(PopupA, "PopupA")
 public:
  // Counts Update calls, so a test can take the number before and after some frames and see
  // whether a hidden popup still runs.
  int updates = 0;
  void OnInit(UIManager* m) override {
    PopupBase::OnInit(m);
    if (g_calls) g_calls->push_back("init " + node()->name());
  }
  void OnShow() override {
    PopupBase::OnShow();
    if (g_calls) g_calls->push_back("show " + node()->name());
  }

 protected:
  void Update() override { ++updates; }
};

// Differs from PopupA in its layer, which sends it to the third layer root when it is made on
// demand. It records nothing in g_calls, so making one leaves the expected call lists unchanged.
class TopPopup : public PopupBase {
  MIXSTAGE_COMPONENT(TopPopup, "TopPopup")
 public:
  EUILayer GetLayer() override { return EUILayer::AlwaysOnTop; }
};

class UIManagerTest : public testing_support::EngineTest {
 protected:
  // Collects from the fixture's construction on, so counts include what the scene's start-up logs.
  // A test that reads lines by index clears it first.
  LogCapture log;
  std::vector<std::string> calls;

  void SetUp() override {
    EngineTest::SetUp();
    g_calls = &calls;
  }
  // The pointer is dropped before the engine is torn down, so nothing is recorded from then on and
  // no later test can write through a pointer to this fixture's destroyed list.
  void TearDown() override {
    g_calls = nullptr;
    EngineTest::TearDown();
  }

  // Adds the rect and the canvas group before the view itself, so both are already on the node
  // when T is added. The node belongs to `parent`; the returned pointer is only borrowed.
  template <class T>
  static T* View(Node* parent, std::string name) {
    Node* n = parent->AddChild(std::move(name));
    n->AddComponent<RectTransform>();
    n->AddComponent<CanvasGroup>();
    return n->AddComponent<T>();
  }

  // A home scene with three layer roots (or `layers` of them) and the given placed views, after the
  // theme selection screen (with an empty catalogue) that the manager shows last, and its music.
  UIManager* Build(int layers, std::function<void(Node* screens, Node* popups, UIManager*)> place) {
    // The builder is stored under the scene's name, so `layers` and `place` are captured by value.
    // Locals that a test's `place` captures by reference must still be alive whenever "Home" is
    // loaded.
    engine.scenes().Register("Home", [=](Scene& s) {
      s.CreateRoot("AudioManager")
          ->AddComponent<Framework::AudioManager>()
          ->SetMusicClips({audio_testing::Tone("bgm", 1.0)});
      Node* canvas = s.CreateRoot("Canvas");
      canvas->AddComponent<RectTransform>();
      std::vector<Node*> roots;
      // All three roots exist whatever `layers` says; only the manager's list is cut short. Their
      // order matters, since the list is filled by index: `layers` = 2 passes Screens and Popups
      // and leaves OnTop out. `layers` must not exceed 3.
      for (std::string name : {"Screens", "Popups", "OnTop"}) {
        Node* r = canvas->AddChild(name);
        r->AddComponent<RectTransform>()->Stretch();
        roots.push_back(r);
      }
      Node* mgr = s.CreateRoot("UIManager");
      auto* m = mgr->AddComponent<UIManager>();
      for (int i = 0; i < layers; ++i) m->_layerRectTransforms.push_back(roots[i]->GetComponent<RectTransform>());
      // Goes in ahead of the views from `place`, so a test's own screens follow it in the array.
      // It writes nothing to `calls`.
      m->_arrScreens.push_back(View<ThumbSelectScreen>(roots[0], "Home"));
      place(roots[0], roots[1], m);
    });
    engine.scenes().LoadScene("Home");
    return engine.scenes().FindActiveComponent<UIManager>();
  }

  // `name` has to equal the view's class name, as the manager looks the template up by it under
  // "Prefabs/". Register before the first Get or Show of that view.
  void RegisterTemplate(const std::string& name, std::function<void(Node&)> add) {
    engine.resources().RegisterTemplate("Prefabs/" + name, [add](Node& root) {
      // This placement is not a stretched one, so the on-demand test's checks for anchors 0 to 1
      // and zero size and offset pass only if the manager resets the rect.
      root.AddComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {10, 10}, {3, 4});
      root.AddComponent<CanvasGroup>();
      add(root);
    });
  }
};

TEST_F(UIManagerTest, ScreensAreInitialisedBeforePopupsAndAllStartHidden) {
  UIManager* m = Build(3, [](Node* screens, Node* popups, UIManager* m) {
    // The popup is listed before the screen, yet "init S" is expected first: the order comes from
    // the manager's two passes, not from the order of these lines.
    m->_arrPopups.push_back(View<PopupA>(popups, "P"));
    m->_arrScreens.push_back(View<ScreenA>(screens, "S"));
  });
  EXPECT_EQ(calls, (std::vector<std::string>{"init S", "init P"}));
  auto* s = m->GetScreen<ScreenA>();
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->IsShowing());
  EXPECT_EQ(s->CanvasGroup()->alpha, 0.0f);
  EXPECT_FALSE(s->CanvasGroup()->blocks_raycasts);
  EXPECT_TRUE(s->node()->active_self()) << "hiding never deactivates";
  EXPECT_EQ(UIManager::Instance(), m);
}

TEST_F(UIManagerTest, DuplicatePlacedScreenLogsOnceAndTheFirstKeepsTheKey) {
  ScreenA* first = nullptr;
  UIManager* m = Build(3, [&first](Node* screens, Node*, UIManager* m) {
    first = View<ScreenA>(screens, "First");
    m->_arrScreens.push_back(first);
    m->_arrScreens.push_back(View<ScreenA>(screens, "Second"));
  });
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.HasContaining(LogLevel::Error, "Invalid screen name ScreenA"));
  EXPECT_EQ(m->GetScreen<ScreenA>(), first);
  // Losing the key does not stop the second screen from being initialised.
  EXPECT_EQ(calls, (std::vector<std::string>{"init First", "init Second"}));
}

TEST_F(UIManagerTest, DuplicatePlacedPopupIsSkippedSilentlyButInitialised) {
  UIManager* m = Build(3, [](Node*, Node* popups, UIManager* m) {
    m->_arrPopups.push_back(View<PopupA>(popups, "P1"));
    m->_arrPopups.push_back(View<PopupA>(popups, "P2"));
  });
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_EQ(m->GetPopup<PopupA>()->node()->name(), "P1");
  EXPECT_EQ(calls, (std::vector<std::string>{"init P1", "init P2"}));
}

TEST_F(UIManagerTest, OnDemandPopupComesFromItsTemplateUnderItsLayerRootStretchedAndHidden) {
  RegisterTemplate("PopupA", [](Node& root) { root.AddComponent<PopupA>(); });
  RegisterTemplate("TopPopup", [](Node& root) { root.AddComponent<TopPopup>(); });
  UIManager* m = Build(3, [](Node*, Node*, UIManager*) {});
  PopupA* p = m->ShowPopup<PopupA>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->node()->parent()->name(), "Popups");
  EXPECT_TRUE(p->IsShowing());
  auto* rt = p->node()->GetComponent<RectTransform>();
  EXPECT_EQ(rt->anchor_min, (Vec2{0, 0}));
  EXPECT_EQ(rt->anchor_max, (Vec2{1, 1}));
  EXPECT_EQ(rt->size_delta, (Vec2{0, 0}));
  EXPECT_EQ(rt->anchored_position, (Vec2{0, 0}));
  EXPECT_EQ(m->GetPopup<PopupA>(), p) << "registered: no second copy";
  // GetPopup alone makes the view and puts it under its layer's root; no show is needed.
  EXPECT_EQ(m->GetPopup<TopPopup>()->node()->parent()->name(), "OnTop");
  EXPECT_EQ(calls, (std::vector<std::string>{"init PopupA", "show PopupA"}));
}

// Two roots are one short of the three layers, so the manager uses none of them, not even the
// Popups root that is present.
TEST_F(UIManagerTest, WrongLayerCountPutsOnDemandViewsUnderTheManager) {
  RegisterTemplate("PopupA", [](Node& root) { root.AddComponent<PopupA>(); });
  UIManager* m = Build(2, [](Node*, Node*, UIManager*) {});
  PopupA* p = m->GetPopup<PopupA>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->node()->parent(), m->node());
  EXPECT_EQ(log.Count(LogLevel::Error), 0) << "silently";
}

TEST_F(UIManagerTest, MissingTemplateGivesTwoErrorLinesAndNone) {
  UIManager* m = Build(3, [](Node*, Node*, UIManager*) {});
  log.Clear();  // the home screen's start-up notes
  EXPECT_EQ(m->ShowPopup<PopupA>(), nullptr);
  ASSERT_EQ(log.Count(LogLevel::Error), 2);
  // rfind with position 0 can match only at the start, so a result of 0 means the line begins with
  // this text; the rest of the line is left open.
  EXPECT_EQ(log.lines()[0].text.rfind("Error get popup : ", 0), 0u);
  EXPECT_EQ(log.lines()[1].text, "Invalid popup PopupA");
  log.Clear();
  EXPECT_EQ(m->ShowScreen<ScreenA>(), nullptr);
  EXPECT_EQ(log.lines()[0].text.rfind("Error : ", 0), 0u);
  EXPECT_EQ(log.lines()[1].text, "Invalid screen ScreenA");
}

TEST_F(UIManagerTest, TemplateWithoutTheViewComponentIsReported) {
  // Registered directly, with a canvas group but no PopupA: the template is found, and the lookup
  // fails on the absent component.
  engine.resources().RegisterTemplate("Prefabs/PopupA", [](Node& root) { root.AddComponent<CanvasGroup>(); });
  UIManager* m = Build(3, [](Node*, Node*, UIManager*) {});
  EXPECT_EQ(m->GetPopup<PopupA>(), nullptr);
  EXPECT_TRUE(log.HasContaining(LogLevel::Error, "not found in the resource folder"));
}

TEST_F(UIManagerTest, ShowingTwiceRunsOnShowTwiceAndHiddenViewsKeepUpdating) {
  PopupA* placed = nullptr;
  UIManager* m = Build(3, [&placed](Node*, Node* popups, UIManager* m) {
    placed = View<PopupA>(popups, "P");
    m->_arrPopups.push_back(placed);
  });
  m->ShowPopup<PopupA>();
  m->ShowPopup<PopupA>();
  EXPECT_EQ(calls, (std::vector<std::string>{"init P", "show P", "show P"}));
  m->HidePopup<PopupA>();
  EXPECT_FALSE(placed->IsShowing());
  // Read after the hide, so the three steps that follow are counted purely while the popup is
  // hidden.
  int before = placed->updates;
  Step(3);
  EXPECT_EQ(placed->updates, before + 3);
}

TEST_F(UIManagerTest, SetActiveSwitchesOnlyAlphaAndInput) {
  Node* n = scene->CreateRoot("G");
  auto* g = n->AddComponent<CanvasGroup>();
  // Set to false beforehand so that switching the group on would reveal a write to it: it must
  // still be false afterwards, while alpha and blocks_raycasts change.
  g->interactable = false;
  FrameWorkUtility::SetActive(g, true);
  EXPECT_EQ(g->alpha, 1.0f);
  EXPECT_TRUE(g->blocks_raycasts);
  EXPECT_FALSE(g->interactable);
  FrameWorkUtility::SetActive(g, false);
  EXPECT_EQ(g->alpha, 0.0f);
  EXPECT_FALSE(g->blocks_raycasts);
  EXPECT_TRUE(n->active_self());
}

}  // namespace

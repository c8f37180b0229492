// The two-phase creation contract: build, then activate; Awake, OnEnable, Start, disable and destroy.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/Node.h"
#include "engine/platform/Resources.h"
#include "support/EngineFixture.h"

using namespace engine;
using testing_support::AddRecorder;
using testing_support::Recorder;
using Journal = std::vector<std::string>;

namespace {

// Checks in which order component callbacks run while nodes are built, activated, switched off,
// copied from a template and destroyed. Recorders add "label.Callback" lines to a journal, and the
// tests compare it whole, so an extra, missing or misplaced call fails. Tests clear the journal
// between phases, which keeps each comparison to what the last action or Step() caused. The small
// components below act from inside callbacks, where the order is hardest to keep: one adds a node,
// one destroys a node and one runs a closure of the test.
struct Spawner : Component {
  MIXSTAGE_COMPONENT(Spawner, "Spawner")
 public:
  // Must be set before the first Update, which dereferences it without a check.
  Journal* j = nullptr;
  // Limits the spawning to one node; otherwise the second frame would add another recorder and its
  // lines to the journal.
  bool done = false;

 protected:
  void Update() override {
    if (done) return;
    done = true;
    AddRecorder(node()->scene()->CreateRoot("New"), *j, "n");
  }
};

struct Killer : Component {
  MIXSTAGE_COMPONENT(Killer, "Killer")
 public:
  // A handle rather than a pointer, because Update runs again on later frames: once the victim is
  // gone, get() gives null and DestroyImmediate does nothing.
  Handle<Node> victim;

 protected:
  void Update() override { DestroyImmediate(victim.get()); }
};

// Runs a callback of the test's when its component is destroyed.
struct OnDestroyHook : Component {
  MIXSTAGE_COMPONENT(OnDestroyHook, "OnDestroyHook")
 public:
  std::function<void()> run;

 protected:
  void OnDestroy() override {
    // An empty std::function throws when called, so a hook without a callback is skipped.
    if (run) run();
  }
};

class LifecycleTest : public testing_support::EngineTest {};

// A scene built with an inactive branch: its components are created but not awoken.
void BuildScene(Scene& s, Journal& j) {
  Node* a = s.CreateRoot("A");
  AddRecorder(a, j, "a");
  Node* b = a->AddChild("B");
  AddRecorder(b, j, "b");
  Node* hidden = a->AddChild("Hidden");
  // Switched off before the recorder is added, so no "hidden" line may appear when the scene is
  // activated.
  hidden->SetActive(false);
  AddRecorder(hidden, j, "hidden");
  Node* c = s.CreateRoot("C");
  AddRecorder(c, j, "c");
}

TEST_F(LifecycleTest, SceneActivationAwakesAllThenEnablesAllInTreeOrder) {
  engine.scenes().Register("Built", [this](Scene& s) { BuildScene(s, journal); });
  auto op = engine.scenes().LoadSceneAsync("Built", LoadMode::Alongside);
  // Has to be set before the first Step: with load_seconds at 0, that one frame takes the load to
  // the point where it would activate.
  op->activation_allowed = false;
  engine.scenes().load_seconds = 0;
  Step();
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_TRUE(journal.empty()) << "built but held back: no callbacks yet";

  op->activation_allowed = true;
  Step();
  // Every Awake comes before the first OnEnable, parents before children and roots in creation
  // order. Start is left to the next frame.
  EXPECT_EQ(journal, (Journal{"a.Awake", "b.Awake", "c.Awake", "a.OnEnable", "b.OnEnable", "c.OnEnable"}));
  journal.clear();
  Step();
  // The phases do not interleave: all Starts, then all Updates, then all LateUpdates.
  EXPECT_EQ(journal, (Journal{"a.Start", "b.Start", "c.Start", "a.Update", "b.Update", "c.Update", "a.LateUpdate",
                              "b.LateUpdate", "c.LateUpdate"}));
}

TEST_F(LifecycleTest, DeactivateAndReactivateRunDisableEnableButNeverAwakeOrStartTwice) {
  Node* a = scene->CreateRoot("A");
  Node* b = a->AddChild("B");
  AddRecorder(a, journal, "a");
  AddRecorder(b, journal, "b");
  // Gets Awake, OnEnable and Start out of the way, so a second one would show up in the cleared
  // journal.
  Step();
  journal.clear();

  a->SetActive(false);
  // The callbacks run inside SetActive, with no Step between, and reach the child too.
  EXPECT_EQ(journal, (Journal{"a.OnDisable", "b.OnDisable"}));
  EXPECT_FALSE(b->active_in_hierarchy());
  // Only the parent's flag changed. The child keeps its own, which is why switching the parent
  // back on is enough to enable both.
  EXPECT_TRUE(b->active_self());
  journal.clear();
  Step();
  EXPECT_TRUE(journal.empty()) << "inactive components get no Update";

  a->SetActive(true);
  Step();
  EXPECT_EQ(journal, (Journal{"a.OnEnable", "b.OnEnable", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(LifecycleTest, NodeInactiveAtActivationIsAwokenWhenFirstActivated) {
  Node* a = scene->CreateRoot("A");
  a->SetActive(false);
  AddRecorder(a, journal, "a");
  EXPECT_TRUE(journal.empty());
  // The first activation makes up for the Awake that was held back when the recorder was added.
  a->SetActive(true);
  EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable"}));
}

TEST_F(LifecycleTest, DisabledComponentIsAwokenButNotEnabled) {
  Node* a = scene->CreateRoot("A");
  a->SetActive(false);
  auto* r = AddRecorder(a, journal, "a");
  // Disabled while the node is still inactive, so neither callback has run yet and the activation
  // has to tell the two apart: Awake depends on the node, OnEnable on the component as well.
  r->SetEnabled(false);
  a->SetActive(true);
  EXPECT_EQ(journal, (Journal{"a.Awake"}));
  r->SetEnabled(true);
  EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable"}));
}

TEST_F(LifecycleTest, InstantiatedTemplateIsAwokenAndEnabledUnderALiveParent) {
  engine.resources().RegisterTemplate("Prefabs/Thing", [this](Node& root) {
    AddRecorder(&root, journal, "t");
    AddRecorder(root.AddChild("Child"), journal, "tc");
  });
  Node* tpl = engine.resources().LoadTemplate("Prefabs/Thing");
  ASSERT_NE(tpl, nullptr);
  EXPECT_TRUE(journal.empty()) << "templates never get callbacks";
  Node* parent = scene->CreateRoot("Parent");
  // The copy goes under a node of a live scene, so its callbacks run before Instantiate returns,
  // again with the whole subtree's Awake ahead of the first OnEnable.
  Node* copy = Instantiate(*tpl, parent);
  // The name is the last part of the template's path "Prefabs/Thing".
  EXPECT_EQ(copy->name(), "Thing");
  EXPECT_EQ(copy->parent(), parent);
  EXPECT_EQ(journal, (Journal{"t.Awake", "tc.Awake", "t.OnEnable", "tc.OnEnable"}));
  journal.clear();
  Step();
  EXPECT_EQ(journal.front(), "t.Start");
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
  auto* s = scene->CreateRoot("S")->AddComponent<Spawner>();
  s->j = &journal;
  Step();
  // Added in the middle of the update phase, the recorder is awoken and enabled at once but gets
  // nothing more in this frame, not even the LateUpdate that is still to come.
  EXPECT_EQ(journal, (Journal{"n.Awake", "n.OnEnable"}));
  journal.clear();
  Step();
  EXPECT_EQ(journal, (Journal{"n.Start", "n.Update", "n.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
  Node* a = scene->CreateRoot("A");
  AddRecorder(a, journal, "a");
  Node* b = scene->CreateRoot("B");
  AddRecorder(b, journal, "b");
  Step();
  journal.clear();
  // Lets the test ask about the node after it is destroyed, when the raw pointer may no longer be
  // used.
  Handle<Node> ha(a);
  Destroy(a);
  EXPECT_TRUE(ha) << "still there until the frame ends";
  Step();
  EXPECT_FALSE(ha);
  // The node marked for destruction still takes part in the whole frame; its OnDisable and
  // OnDestroy follow the last LateUpdate.
  EXPECT_EQ(journal, (Journal{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
  EXPECT_EQ(scene->root_count(), 1u);
}

TEST_F(LifecycleTest, DestroyImmediateDuringUpdateIsSafeAndSkipsTheVictim) {
  // K is created before V, so it updates first. The other way round, V would get its Update before
  // being destroyed.
  scene->CreateRoot("K")->AddComponent<Killer>();
  Node* v = scene->CreateRoot("V");
  AddRecorder(v, journal, "v");
  // Index 0 is K, the first root created in this scene.
  scene->root(0)->GetComponent<Killer>()->victim = v;
  Step();
  // V has its Start, since all Starts precede the first Update, but is gone before its own Update
  // is due.
  EXPECT_EQ(journal, (Journal{"v.Awake", "v.OnEnable", "v.Start", "v.OnDisable", "v.OnDestroy"}));
  Step();  // no use of freed memory (ASan) and no further calls
  EXPECT_EQ(journal.size(), 5u);
}

TEST_F(LifecycleTest, HandlesToDestroyedComponentsReadAsGone) {
  Node* a = scene->CreateRoot("A");
  auto* r = AddRecorder(a, journal, "a");
  Handle<Recorder> h(r);
  Handle<Node> hn(a);
  // Destroying a component leaves its node alive, so the two handles now differ.
  DestroyImmediate(r);
  EXPECT_FALSE(h);
  EXPECT_EQ(a->GetComponent<Recorder>(), nullptr);
  EXPECT_TRUE(hn);
  DestroyImmediate(a);
  EXPECT_FALSE(hn);
  DestroyImmediate(hn.get());  // through the handle: null, harmless
}

// A component that subscribed itself is never called once destroyed (a deferred destroy takes effect
// at the end of the frame), even without unsubscribing; plain owners keep their handlers.
TEST_F(LifecycleTest, EventsNeverCallADestroyedSubscriber) {
  Event<int> e;
  std::vector<std::string> got;
  auto* deferred = AddRecorder(scene->CreateRoot("Deferred"), journal, "d");
  auto* immediate = AddRecorder(scene->CreateRoot("Immediate"), journal, "i");
  int plain = 0;
  e.Subscribe(deferred, [&](int v) { got.push_back("d" + std::to_string(v)); });
  e.Subscribe(immediate, [&](int v) { got.push_back("i" + std::to_string(v)); });
  // The owner here is the address of a plain int, which has no lifetime the event could follow, so
  // this handler stays until it is unsubscribed.
  e.Subscribe(&plain, [&](int v) { got.push_back("p" + std::to_string(v)); });
  e.Raise(1);
  Destroy(deferred->node());
  DestroyImmediate(immediate);
  // The deferred subscriber still hears this one because its frame has not ended; the one
  // destroyed at once does not.
  e.Raise(2);
  // Ends the frame, which carries out the deferred destroy, so 3 reaches the plain owner alone.
  engine.StepSimFrame();
  e.Raise(3);
  EXPECT_EQ(got, (std::vector<std::string>{"d1", "i1", "p1", "d2", "p2", "p3"}));
  // The entries of destroyed subscribers are gone from the event, not merely passed over.
  EXPECT_EQ(e.size(), 1u);
}

TEST_F(LifecycleTest, UnloadingASceneDisablesAndDestroysItsComponents) {
  engine.scenes().Register("Other", [this](Scene& s) { AddRecorder(s.CreateRoot("O"), journal, "o"); });
  engine.scenes().LoadScene("Other", LoadMode::Alongside);
  // LoadScene has already run o.Awake and o.OnEnable; dropping them leaves only what the unload
  // frame does.
  journal.clear();
  auto op = engine.scenes().UnloadSceneAsync("Other");
  ASSERT_TRUE(op);
  Step();
  EXPECT_TRUE(op->done);
  // The unload lands after that frame's updates.
  EXPECT_EQ(journal, (Journal{"o.Start", "o.Update", "o.LateUpdate", "o.OnDisable", "o.OnDestroy"}));
  EXPECT_EQ(engine.scenes().FindScene("Other"), nullptr);
}

// Roots go first to last, each wholly before the next; a root a callback destroys goes once, and one a
// callback adds goes after the others.
TEST_F(LifecycleTest, UnloadingDestroysTheRootsInOrderWithThoseItsCallbacksAddOrDestroy) {
  Handle<Node> a, c, d;
  engine.scenes().Register("Other", [&](Scene& s) {
    a = s.CreateRoot("A");
    AddRecorder(a.get(), journal, "a");
    Node* b = s.CreateRoot("B");
    AddRecorder(b, journal, "b");
    c = s.CreateRoot("C");
    AddRecorder(c.get(), journal, "c");
    AddRecorder(s.CreateRoot("E"), journal, "e");
    // The hook runs during the unload, long after the builder has returned, so it takes the
    // scene's address by value. The handles are locals of the test and still exist then.
    b->AddComponent<OnDestroyHook>()->run = [&, scene = &s] {
      // C is a root the unload has not reached yet. Its two lines must follow b.OnDestroy and must
      // not come again when its turn would have been.
      DestroyImmediate(c.get());
      // Even in a scene being unloaded a new root is awoken and enabled at once, and then has to
      // be torn down as well, after E.
      d = scene->CreateRoot("D");
      AddRecorder(d.get(), journal, "d");
    };
  });
  engine.scenes().LoadScene("Other", LoadMode::Alongside);
  journal.clear();
  engine.scenes().UnloadScene(engine.scenes().FindScene("Other"));
  EXPECT_EQ(journal, (Journal{"a.OnDisable", "a.OnDestroy", "b.OnDisable", "b.OnDestroy", "c.OnDisable", "c.OnDestroy",
                              "d.Awake", "d.OnEnable", "e.OnDisable", "e.OnDestroy", "d.OnDisable", "d.OnDestroy"}));
  EXPECT_FALSE(a);
  EXPECT_FALSE(c);
  EXPECT_FALSE(d);
  EXPECT_EQ(engine.scenes().FindScene("Other"), nullptr);
  Step();  // nothing of the scene is left to run
  EXPECT_EQ(journal.size(), 12u);
}

TEST_F(LifecycleTest, SingleLoadReplacesScenesButKeepsTheKeepAcrossLoadsScene) {
  Node* kept = scene->CreateRoot("Kept");
  AddRecorder(kept, journal, "kept");
  AddRecorder(scene->CreateRoot("Gone"), journal, "gone");
  // Moves the node out of the scene that the next load replaces and into the keep scene.
  engine.scenes().KeepAcrossLoads(kept);
  engine.scenes().Register("Next", [this](Scene& s) { AddRecorder(s.CreateRoot("N"), journal, "n"); });
  journal.clear();
  engine.scenes().LoadScene("Next");
  // The old scene is gone before the new one awakes, and the kept node gets no callback at all.
  EXPECT_EQ(journal, (Journal{"gone.OnDisable", "gone.OnDestroy", "n.Awake", "n.OnEnable"}));
  EXPECT_TRUE(Handle<Node>(kept));
  EXPECT_EQ(kept->scene(), engine.scenes().keep_scene());
  EXPECT_EQ(engine.scenes().active_scene()->name(), "Next");
  // The kept node still has an active Recorder, yet the one in the active scene is found.
  EXPECT_EQ(engine.scenes().FindActiveComponent<Recorder>()->label, "n");
}

TEST_F(LifecycleTest, FindActiveComponentSkipsInactiveNodes) {
  Node* off = scene->CreateRoot("Off");
  AddRecorder(off, journal, "off");
  off->SetActive(false);
  EXPECT_EQ(engine.scenes().FindActiveComponent<Recorder>(), nullptr);
  AddRecorder(scene->CreateRoot("On"), journal, "on");
  // "Off" was created first, so this passes only if the search goes on past an inactive node.
  EXPECT_EQ(engine.scenes().FindActiveComponent<Recorder>()->label, "on");
}

}  // namespace

// Two engines in one process, stepped frame by frame in turn: through the same static names each
// reaches only its own managers, its own registered ad singletons, its own static state and its own
// events; and either engine may go first.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Device.h"
#include "engine/platform/TempDir.h"
#include "framework/DeviceInfo.h"
#include "framework/InternetChecker.h"
#include "framework/ui/AdaptiveResolution.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AppOpenAdManager.h"
#include "game/ads/MainThreadDispatcher.h"
#include "game/ads/RemoteConfigControl.h"
#include "game/ads/SecondaryAdsManager.h"
#include "game/ads/ServicesBootstrap.h"
#include "game/audio/AudioManager.h"
#include "game/notifications/NotificationManager.h"
#include "services/notifications/NotificationService.h"

namespace {

using Framework::AudioManager;
using Framework::InternetChecker;

// What the static names gave during the frames of the engine this component lives in.
class Probe : public engine::Component {
  MIXSTAGE_COMPONENT(Probe, "Test.Probe")
 public:
  // Plain addresses, kept for comparison only. Update and Own both fill this by position, so the
  // order of the fields must match in all three places.
  struct Seen {
    AudioManager* audio;
    InternetChecker* checker;
    AdsManager* facade;
    AppOpenAdManager* appOpen;
    SecondaryAdsManager* secondary;
    RemoteConfigControl* remote;
    ServicesBootstrap* bootstrap;
    NotificationManager* reminders;
    MainThreadDispatcher* dispatcher;
  };
  // One entry for each frame in which this component was updated, so its size also counts the
  // frames.
  std::vector<Seen> seen;

 protected:
  void Update() override {
    // The static names are read inside the frame, when they should resolve to the engine being
    // stepped. The dispatcher is asked for only if it exists, so a missing one is recorded as
    // null.
    seen.push_back({AudioManager::Instance(), InternetChecker::Instance(), AdsManager::instance.get(),
                    AppOpenAdManager::instance.get(), SecondaryAdsManager::instance.get(),
                    RemoteConfigControl::instance.get(), ServicesBootstrap::instance.get(),
                    NotificationManager::instance.get(),
                    MainThreadDispatcher::Exists() ? &MainThreadDispatcher::Instance() : nullptr});
  }
};

// One engine with the managers of the home and loading scenes, and recorders of the four static events.
struct World {
  // No CurrentScope is opened here, so the static names used below must already resolve to the
  // engine just built, even while another World is alive.
  explicit World(const std::string& device, int width, int height) : engine({dir.path().string(), device}) {
    engine.device().set_screen_size(width, height);
    scene = engine.scenes().CreateScene("Home");
    // The recorders subscribe before any component is added, so events raised while components
    // wake are caught. The screen adaptation is one of these.
    AudioManager::OnChannelEvent->Subscribe(this, [this](const Framework::AudioChannelEvent& e) {
      sounds.push_back(std::string(Framework::AudioChannelEventKindName(e.kind)) + " " + std::string(e.key));
    });
    InternetChecker::OnStatusChanged->Subscribe(this, [this](bool online) { statuses.push_back(online); });
    Framework::AdaptiveResolution::OnAdapt->Subscribe(this, [this](float ortho, float) { adapted.push_back(ortho); });
    services::NotificationService::OnEvent->Subscribe(this, [this](const services::NotificationEvent& e) {
      notifications.push_back(std::string(services::NotificationEventKindName(e.kind)));
    });

    audio = Add<AudioManager>("AudioManager");
    checker = Add<InternetChecker>("InternetChecker");
    dispatcher = Add<MainThreadDispatcher>("MainThreadDispatcher");
    remote = Add<RemoteConfigControl>("RemoteConfigControl");
    bootstrap = Add<ServicesBootstrap>("ServicesBootstrap");
    facade = Add<AdsManager>("AdsManager", [](AdsManager& a) { a.isDebug = true; });
    appOpen = Add<AppOpenAdManager>("AppOpenAdManager");
    secondary = Add<SecondaryAdsManager>("SecondaryAdsManager", [](SecondaryAdsManager& s) { s.isDebug = true; });
    service = Add<services::NotificationService>("NotificationService",
                                                 [](services::NotificationService& s) { s.useDesktop = false; });
    // Without a service of its own: it schedules nothing, so the service's events are the test's.
    reminders = Add<NotificationManager>("NotificationManager");
    Add<Framework::AdaptiveResolution>("Main Camera");
    probe = Add<Probe>("Probe");
  }

  // Creates a root node with one component on it. The optional function runs while the component
  // is still detached, so its settings are in place when AddComponent takes it over. The node then
  // owns the component, and the returned pointer is valid only as long as that node lives.
  template <class T>
  T* Add(const std::string& name, std::function<void(T&)> before = {}) {
    auto component = std::make_unique<T>();
    if (before) before(*component);
    return static_cast<T*>(scene->CreateRoot(name)->AddComponent(std::move(component)));
  }

  // What the probe should see in this world, in the field order of Seen.
  Probe::Seen Own() const {
    return {audio, checker, facade, appOpen, secondary, remote, bootstrap, reminders, dispatcher};
  }

  // Before the engine: what the engine's events write outlives it.
  std::vector<std::string> sounds, notifications;
  std::vector<bool> statuses;
  std::vector<float> adapted;
  // Declared before the engine because the engine is constructed with this folder's path. Members
  // are destroyed in reverse order, so the folder also outlives the engine.
  testutil::TempDir dir;
  engine::Engine engine;
  // The pointers from here on own nothing: they refer to objects held by the engine and its
  // scenes, and are filled in the constructor's body.
  engine::Scene* scene = nullptr;
  AudioManager* audio = nullptr;
  InternetChecker* checker = nullptr;
  MainThreadDispatcher* dispatcher = nullptr;
  RemoteConfigControl* remote = nullptr;
  ServicesBootstrap* bootstrap = nullptr;
  AdsManager* facade = nullptr;
  AppOpenAdManager* appOpen = nullptr;
  SecondaryAdsManager* secondary = nullptr;
  services::NotificationService* service = nullptr;
  NotificationManager* reminders = nullptr;
  Probe* probe = nullptr;
};

// Two records are equal when every address is. A field added to Seen must be added here as well,
// or a mix-up in it would go unnoticed.
bool operator==(const Probe::Seen& a, const Probe::Seen& b) {
  return a.audio == b.audio && a.checker == b.checker && a.facade == b.facade && a.appOpen == b.appOpen &&
         a.secondary == b.secondary && a.remote == b.remote && a.bootstrap == b.bootstrap &&
         a.reminders == b.reminders && a.dispatcher == b.dispatcher;
}

class EnginesSideBySideTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Log::SetPrintToStderr(false); }
  // Frames of the two engines in turn, the first engine's first.
  void Alternate(int frames) {
    for (int i = 0; i < frames; ++i) {
      a->engine.StepSimFrame();
      b->engine.StepSimFrame();
    }
  }

  // Declared before the two worlds, so it is already there while they are built and still there
  // while they are destroyed.
  engine::LogCapture log;
  std::unique_ptr<World> a = std::make_unique<World>("device-a", 1080, 1920);
  // The second engine is built while the first is alive. Its taller screen gives it a different
  // adapted size, which the events test relies on.
  std::unique_ptr<World> b = std::make_unique<World>("device-b", 1080, 2400);
};

TEST_F(EnginesSideBySideTest, EachEngineReachesOnlyItsOwnManagersAndAdSingletons) {
  Alternate(3);
  ASSERT_EQ(a->probe->seen.size(), 3u);
  ASSERT_EQ(b->probe->seen.size(), 3u);
  // Each of the three frames is compared, so a single frame that resolved to the other engine
  // would fail the test.
  for (const Probe::Seen& seen : a->probe->seen) EXPECT_TRUE(seen == a->Own());
  for (const Probe::Seen& seen : b->probe->seen) EXPECT_TRUE(seen == b->Own());
  // Neither engine's persistent singletons took the other's for a duplicate of theirs.
  for (World* w : {a.get(), b.get()})
    for (const char* name : {"MainThreadDispatcher", "AdsManager", "AppOpenAdManager", "SecondaryAdsManager",
                             "ServicesBootstrap", "NotificationManager"})
      EXPECT_NE(w->engine.scenes().keep_scene()->Find(name), nullptr) << name;
  EXPECT_FALSE(log.HasContaining(engine::LogLevel::Warning, "a temporary one is created"));
}

TEST_F(EnginesSideBySideTest, EachEnginesEventsReachOnlyItsOwnSubscribers) {
  // Set before the first frame, so the checkers' first updates already see these two different
  // answers.
  a->engine.device().set_reachability_override(engine::Reachability::ReachableViaLocalAreaNetwork);
  b->engine.device().set_reachability_override(engine::Reachability::NotReachable);
  Alternate(1);
  EXPECT_EQ(a->statuses, std::vector<bool>{true});
  EXPECT_TRUE(b->statuses.empty()) << "offline from the start: no change to raise";
  // Each engine adapted to its own screen once, when its camera woke.
  ASSERT_EQ(a->adapted.size(), 1u);
  ASSERT_EQ(b->adapted.size(), 1u);
  EXPECT_NE(a->adapted[0], b->adapted[0]);

  {
    // The test body runs outside any frame, so the engine that the static names should reach has
    // to be chosen explicitly.
    engine::Engine::CurrentScope current(b->engine);
    b->audio->PlaySound(ESound::click);
    b->service->Initialize({{"default_channel", "Reminders", ""}});
    services::Notification reminder = *b->service->CreateNotification();
    // An hour ahead on this engine's own clock, so the two frames below do not reach the delivery
    // and "scheduled" stays the only event.
    reminder.delivery = b->engine.clock().Now() + std::chrono::hours(1);
    b->service->ScheduleNotification(reminder, false);
  }
  Alternate(2);
  EXPECT_TRUE(a->sounds.empty());
  ASSERT_FALSE(b->sounds.empty());
  // Only the first event is fixed; others may follow it within the two frames.
  EXPECT_EQ(b->sounds.front(), "play click");
  EXPECT_TRUE(a->notifications.empty());
  EXPECT_EQ(b->notifications, std::vector<std::string>{"scheduled"});
}

TEST_F(EnginesSideBySideTest, StaticStateOfTheAdsAndTheDeviceIsEachEnginesOwn) {
  {
    engine::Engine::CurrentScope current(a->engine);
    // Both values are the opposite of what the second engine is expected to hold, so state shared
    // between the engines would show up below.
    AppOpenAdManager::ResumeFromAds = true;
    AppOpenAdManager::ConfigResumeApp = false;
    EXPECT_EQ(Framework::DeviceInfo::GetUDID(), "device-a");
  }
  engine::Engine::CurrentScope current(b->engine);
  EXPECT_FALSE(AppOpenAdManager::ResumeFromAds);
  EXPECT_TRUE(AppOpenAdManager::ConfigResumeApp);
  EXPECT_EQ(Framework::DeviceInfo::GetUDID(), "device-b");
}

TEST_F(EnginesSideBySideTest, WorkHandedToAnEnginesQueueRunsInThatEnginesFrameOnly) {
  // Each queue is handed over on its engine's frame loop, as the ad code hands it to an SDK's thread.
  std::shared_ptr<MainThreadDispatcher::Queue> queue_a, queue_b;
  {
    engine::Engine::CurrentScope current(a->engine);
    queue_a = MainThreadDispatcher::CurrentQueue();
  }
  {
    engine::Engine::CurrentScope current(b->engine);
    queue_b = MainThreadDispatcher::CurrentQueue();
  }
  std::vector<std::string> ran;  // frame loop only: "<queue> in <engine whose frame ran it>"
  // Has to be called from inside the queued work, since it names the engine that is current at
  // that moment. Any engine other than the first is reported as "b".
  auto where = [this] { return &engine::Engine::Current() == &a->engine ? std::string("a") : std::string("b"); };
  // This thread only enqueues. The list is written later, when a frame runs the work, so it needs
  // no lock.
  std::thread sdk([&] {
    queue_a->Enqueue(std::function<void()>([&] { ran.push_back("a in " + where()); }));
    queue_b->Enqueue(std::function<void()>([&] { ran.push_back("b in " + where()); }));
  });
  // Joined before any frame is stepped: both pieces of work are then certainly queued, and the
  // outcome does not depend on timing.
  sdk.join();
  // The second engine steps first although the first one's work was queued first. With a shared
  // queue, "a in b" would appear here.
  b->engine.StepSimFrame();
  EXPECT_EQ(ran, std::vector<std::string>{"b in b"});
  a->engine.StepSimFrame();
  EXPECT_EQ(ran, (std::vector<std::string>{"b in b", "a in a"}));
}

TEST_F(EnginesSideBySideTest, EitherEngineMayGoFirstAndTheOtherPlaysOn) {
  for (bool older_first : {true, false}) {
    SCOPED_TRACE(older_first ? "the older goes first" : "the newer goes first");
    // The new world is built completely before the assignment destroys the one it replaces. As b
    // is built after a, a is the older and b the newer in both passes.
    a = std::make_unique<World>("device-a", 1080, 1920);
    b = std::make_unique<World>("device-b", 1080, 2400);
    // References to the fixture's own pointers, so the reset below really destroys that world.
    std::unique_ptr<World>& gone = older_first ? a : b;
    std::unique_ptr<World>& stays = older_first ? b : a;
    gone.reset();
    // No scope is open here, so the surviving engine must have become current by itself, including
    // when the newer one was destroyed.
    EXPECT_EQ(&engine::Engine::Current(), &stays->engine);
    // Counting from here makes the check below cover only frames stepped after the other engine
    // had gone.
    const size_t before = stays->probe->seen.size();
    stays->engine.StepSimFrames(2);
    ASSERT_EQ(stays->probe->seen.size(), before + 2);
    EXPECT_TRUE(stays->probe->seen.back() == stays->Own());
  }
}

}  // namespace

// The desktop notification service in a running engine: a damaged schedule is kept aside, a folder
// that cannot be written keeps the schedule in memory with one error line.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/TempDir.h"
#include "services/notifications/NotificationService.h"

using namespace services;

namespace {

// A file that cannot be opened gives an empty string and no failure here, so a missing file shows
// up in the comparison the caller makes.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class NotificationServiceTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the data folder and the log capture declared ahead
  // of the engine outlive it.
  testutil::TempDir data;
  engine::LogCapture log;
  std::unique_ptr<engine::Engine> engine;
  // Not owned: the component belongs to the node it is added to, so this pointer dies with the
  // engine, and Start clears it before dropping the old one.
  NotificationService* service = nullptr;

  void SetUp() override { engine::Log::SetPrintToStderr(false); }
  // Serves as first launch and as restart. The old engine is destroyed before the new one opens
  // the same data folder, so whatever the new service knows came from disk. The clock is fixed at
  // 10:00, which leaves the 12:00 and 21:00 deliveries used below still pending.
  void Start() {
    service = nullptr;
    engine.reset();
    engine = std::make_unique<engine::Engine>(engine::EngineConfig{data.path().string(), "device"});
    engine->clock().Fix(*engine::ParseLocalTime("2026-01-07 10:00"));
    auto made = std::make_unique<NotificationService>();
    // Set while the component is still detached, so the choice is in place before the scene can
    // run any of its code.
    made->useDesktop = false;
    service = static_cast<NotificationService*>(
        engine->scenes().CreateScene("S")->CreateRoot("N")->AddComponent(std::move(made)));
    service->Initialize({{"daily", "Daily", ""}});
  }
  int Schedule(const char* when) {
    // The dereference relies on Start having registered a channel; before that CreateNotification
    // returns an empty optional.
    Notification n = *service->CreateNotification();
    n.title = "MixStage";
    n.body = "come back";
    n.delivery = *engine::ParseLocalTime(when);
    return service->ScheduleNotification(n, false);
  }
  std::filesystem::path File() const { return NotificationStorePath(data.path()); }
};

TEST_F(NotificationServiceTest, ADamagedScheduleIsKeptAsideAndANewOneStarts) {
  std::filesystem::create_directories(File().parent_path());
  // JSON cut off in the middle of a value. It has to be on disk before Start, because that is when
  // the schedule is read.
  std::ofstream(File()) << "{\"pending\": [tru";
  Start();
  EXPECT_TRUE(log.HasContaining(engine::LogLevel::Error, File().string() + ": "));
  EXPECT_TRUE(log.HasContaining(engine::LogLevel::Error, "kept as schedule.json.damaged"));
  EXPECT_EQ(ReadAll(File().string() + ".damaged"), "{\"pending\": [tru");
  EXPECT_TRUE(service->lost_schedule());
  Schedule("2026-01-07 12:00");
  engine->StepSimFrame();
  Start();
  EXPECT_FALSE(service->lost_schedule());
  ASSERT_EQ(service->pending().size(), 1u);
  // The damaged file passed on no numbering, so the first notification of the new schedule gets 1.
  EXPECT_EQ(service->pending()[0].id, 1);
  // Damaged again: kept beside the first, which stays as it was.
  engine.reset();
  // The engine is already gone, so nothing it had left to save can land on top of this text.
  std::ofstream(File(), std::ios::trunc) << "second damage";
  Start();
  EXPECT_EQ(ReadAll(File().string() + ".damaged"), "{\"pending\": [tru");
  EXPECT_EQ(ReadAll(File().string() + ".damaged.2"), "second damage");
}

TEST_F(NotificationServiceTest, AScheduleThatCannotBeWrittenStaysInMemoryWithOneErrorLine) {
  // A plain file where the folder of the schedule belongs.
  std::ofstream(data / "Notifications") << "in the way";
  Start();
  Schedule("2026-01-07 12:00");
  engine->StepSimFrame();
  Schedule("2026-01-07 21:00");
  engine->StepSimFrame();
  // Two notifications, each followed by a frame, still give one line: the error is not repeated
  // for the second.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
  EXPECT_TRUE(log.HasContaining(engine::LogLevel::Error, "the schedule is kept in memory"));
  EXPECT_EQ(service->pending().size(), 2u);
  EXPECT_EQ(ReadAll(data / "Notifications"), "in the way");
}

TEST_F(NotificationServiceTest, NothingIsCreatedBeforeTheChannelsAreRegistered) {
  Start();
  // Never given channels, unlike the fixture's service that Start has initialized.
  NotificationService bare;
  EXPECT_FALSE(bare.CreateNotification().has_value());
  // Registering a channel again updates it in place.
  service->Initialize({{"daily", "Every day", "noon and evening"}, {"weekend", "Weekends", ""}});
  // Start registered "daily", and the second call names "daily" and "weekend": three
  // registrations, two channels, with "daily" still first.
  ASSERT_EQ(service->channels().size(), 2u);
  EXPECT_EQ(service->channels()[0].name, "Every day");
}

}  // namespace

// The desktop notification schedule on disk: what a restart reads back, delivery order, damaged and
// foreign files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "engine/platform/TempDir.h"
#include "services/notifications/NotificationStore.h"

using namespace services;

namespace {

// Binary mode keeps the bytes as written, so the result can be compared exactly with StoreToJson.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The time must parse, since the result is dereferenced unchecked.
Notification At(const char* when, std::string body) {
  Notification n;
  n.title = "MixStage";
  n.body = std::move(body);
  n.group = "daily";
  n.delivery = *engine::ParseLocalTime(when);
  n.large_icon = "large";
  return n;
}

TEST(NotificationStoreTest, ARestartReadsBackTheScheduleInDeliveryOrder) {
  testutil::TempDir dir;
  NotificationStore store;
  // Identifiers follow the order of adding, not of delivery: this one gets 1, noon 2, the second
  // evening 3 and the badge 4.
  store.Add(At("2026-01-07 21:00", "evening \"quoted\" \\ text"), false);
  store.Add(At("2026-01-07 12:00", "noon"), true);
  store.Add(At("2026-01-07 21:00", "second evening"), false);
  Notification badged = At("2026-01-08 12:00", "badge");
  badged.badge = 3;
  store.Add(badged, false);
  // This shown entry has the same identifier, 3, as one still pending. Cancel(3) below takes out
  // the pending one, and the shown one is still there after the reload.
  store.Displayed({3, At("2026-01-06 12:00", "shown"), 42});
  ASSERT_EQ(store.pending[0].notification.body, "noon");
  EXPECT_TRUE(store.Cancel(3));
  EXPECT_FALSE(store.Cancel(3));

  const auto path = NotificationStorePath(dir.path());
  std::string error;
  ASSERT_TRUE(SaveStore(path, store, error)) << error;
  NotificationStore read;
  ASSERT_TRUE(LoadStore(path, read, error)) << error;
  // Four notifications used 1 to 4, and cancelling 3 does not give its number back.
  EXPECT_EQ(read.next_id, 5);
  ASSERT_EQ(read.pending.size(), 3u);
  EXPECT_EQ(read.pending[0].id, 2);
  EXPECT_TRUE(read.pending[0].reschedule);
  // The order is now 2, 1, 4: noon, evening, then the next day. The quotes and the backslash in
  // this text check the escaping both ways.
  EXPECT_EQ(read.pending[1].notification.body, "evening \"quoted\" \\ text");
  EXPECT_EQ(read.pending[2].notification.badge, 3);
  // Comparing the serialized forms covers the saved fields that are not checked one by one.
  EXPECT_EQ(StoreToJson(read), StoreToJson(store));
  ASSERT_EQ(read.displayed.size(), 1u);
  EXPECT_EQ(read.displayed[0].desktop_id, 42u);
  // A new notification after the restart never takes an identifier already used.
  EXPECT_EQ(read.Add(At("2026-01-09 12:00", "next"), false).id, 5);
}

TEST(NotificationStoreTest, AMissingFileIsAnEmptyScheduleAndABrokenOneAnError) {
  testutil::TempDir dir;
  NotificationStore store;
  std::string error;
  EXPECT_TRUE(LoadStore(dir / "absent.json", store, error));
  EXPECT_TRUE(store.pending.empty());

  // Used below with a next_id of 1. An identifier must be lower than next_id, so the allowed range
  // becomes 1 to 0 and even 1 is refused.
  const std::string valid_entry =
      R"({"id": 1, "title": "t", "body": "b", "group": "g", "delivery": "2026-01-07 12:00:00", "small_icon": "", "large_icon": ""})";
  struct Case {
    std::string text;
    const char* error;
  };
  // Each case holds a file's text and a fragment its error must contain. Errors inside a list name
  // the list and the index, as in pending[0]. The date 2026-02-30 has the right form but is no
  // calendar day, and the hundred nested brackets are balanced, yet both must end in an error.
  const Case cases[] = {
      {"", "schedule.json: "},
      {"[1, 2]", "not a notification schedule"},
      {R"({"next_id": 0, "pending": [], "displayed": []})", "\"next_id\" must be a whole number from 1 to 2147483647"},
      {R"({"next_id": 2, "pending": [7], "displayed": []})", "pending[0]: must be an object"},
      {R"({"next_id": 1, "pending": [)" + valid_entry + R"(], "displayed": []})",
       "pending[0]: \"id\" must be a whole number from 1 to 0"},
      {R"({"next_id": 2, "pending": [{"id": 1, "title": 5}], "displayed": []})", "pending[0]: \"title\" must be text"},
      {R"({"next_id": 2, "pending": [], "displayed": [{"id": 1, "title": "t", "body": "b", "group": "g", "delivery": "2026-02-30 12:00:00", "small_icon": "", "large_icon": ""}]})",
       "displayed[0]: \"delivery\" is not a date and time"},
      {std::string(100, '[') + std::string(100, ']'), "schedule.json: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    const auto path = dir / "schedule.json";
    std::ofstream(path, std::ios::trunc) << c.text;
    // Cleared so that a message left by the previous case cannot satisfy the checks.
    error.clear();
    EXPECT_FALSE(LoadStore(path, store, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
  }
}

// What is no plain file of the data folder is refused at once, never waited on or read through.
TEST(NotificationStoreTest, AScheduleThatIsNoPlainFileOfTheDataFolderIsRefusedUnread) {
  testutil::TempDir data, elsewhere;
  const auto path = NotificationStorePath(data.path());
  std::filesystem::create_directories(path.parent_path());
  // The link's target is a well-formed empty schedule, so its content gives no reason to refuse
  // it; only its place does.
  std::ofstream(elsewhere / "schedule.json") << StoreToJson(NotificationStore{});
  struct Case {
    const char* name;
    // Run inside the loop, because both cases use the same path and the earlier entry must be
    // removed first.
    std::function<void()> make;
    const char* error;
    bool replaced;  // whether a save puts a schedule of ours in its place
  };
  const Case cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }, "is a FIFO, not a regular file", true},
      {"a link out of the data folder", [&] { std::filesystem::create_symlink(elsewhere / "schedule.json", path); },
       "leads outside", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes a link itself and not its target; on the first pass there is nothing to remove,
    // which is no error.
    std::filesystem::remove(path);
    c.make();
    NotificationStore store;
    std::string error;
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here,
    // so a load that simply opened the path would hang the test.
    EXPECT_FALSE(LoadStore(path, store, error, data.path()));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_TRUE(error.starts_with(path.string() + ": ")) << error;
    // Makes this store differ from the empty schedule outside, so a save that wrote through the
    // link would show in the last check.
    store.Add({}, false);
    EXPECT_EQ(SaveStore(path, store, error, data.path()), c.replaced) << error;
    // symlink_status looks at the entry itself; status would follow the link and report its target
    // as a regular file.
    EXPECT_EQ(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)), c.replaced);
  }
  EXPECT_EQ(ReadAll(elsewhere / "schedule.json"), StoreToJson(NotificationStore{}));
}

}  // namespace

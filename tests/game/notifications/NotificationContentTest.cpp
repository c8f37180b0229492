// The designer's reminder file: the shipped one covers every kind the scheduler asks for, and a broken
// one is refused with every problem named.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/platform/Settings.h"
#include "game/app/Content.h"
#include "game/notifications/NotificationConfig.h"

namespace {

TEST(NotificationContentTest, TheShippedFileHasAChannelForEveryScheduledKindAndTexts) {
  const std::filesystem::path file = mixstage::FindContentFolder(engine::Settings{}) / "notifications.json";
  std::ifstream in(file);
  if (!in) GTEST_SKIP() << "the content is not built: " << file;
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> errors;
  std::optional<NotificationContent> content = ParseNotificationContent(text.str(), file.string(), errors);
  ASSERT_TRUE(content) << ::testing::PrintToString(errors);
  for (NotiType kind : {NotiType::DAILY_12_AM, NotiType::DAILY_9_PM, NotiType::WEEKEND_11AM, NotiType::WEEKEND_15PM,
                        NotiType::WEEKEND_19PM, NotiType::WEEKEND_22PM}) {
    const NotiData* data = content->config->FindByType(kind);
    ASSERT_TRUE(data) << NameOf(kind);
    EXPECT_FALSE(data->ChannelID.empty());
    EXPECT_FALSE(data->ChannelName.empty());
  }
  EXPECT_GE(content->contents.size(), 3u);
}

TEST(NotificationContentTest, ABrokenFileListsEveryProblem) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"not JSON", "{", {"n.json: "}},
      {"no lists", R"({"dataList": {}})", {"n.json: must be an object with the lists \"dataList\" and \"contents\""}},
      {"entries",
       R"({"dataList": [{"channelID": "a", "notiType": "DAILY_13_PM"}, {"notiType": "NONE", "chanelName": "x"}, 5,
                        {"channelID": 3, "notiType": "WEEKEND_11AM", "virationPattern": [1, "2"], "canShowBadge": 1}],
           "contents": ["ok", "", 4], "extra": true})",
       {"n.json: unknown member \"extra\"",
        "n.json: dataList[0]: \"notiType\" must name a kind of reminder (DAILY_12_AM, WEEKEND_11AM, ...)",
        "n.json: dataList[1]: \"channelID\" is missing", "n.json: dataList[1]: unknown member \"chanelName\"",
        "n.json: dataList[2]: must be an object", "n.json: dataList[3]: \"channelID\" must be text",
        "n.json: dataList[3]: \"canShowBadge\" must be true or false",
        "n.json: dataList[3]: \"virationPattern\" must be a list of whole numbers (milliseconds)",
        "n.json: contents[1] must be a text that is not empty", "n.json: contents[2] must be a text that is not empty"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> errors;
    EXPECT_FALSE(ParseNotificationContent(c.text, "n.json", errors));
    ASSERT_EQ(errors.size(), c.errors.size()) << ::testing::PrintToString(errors);
    for (size_t i = 0; i < errors.size(); ++i) EXPECT_EQ(errors[i].rfind(c.errors[i], 0), 0u) << errors[i];
  }
}

}  // namespace

// The designer's table of reminder kinds as the scene gives it: read whole, or refused with every
// problem named.
#include <gtest/gtest.h>

#include "game/notifications/NotificationConfig.h"

namespace {

using Json = nlohmann::ordered_json;

// The second entry gives just "channelID" and "notiType", so a successful read also shows that the
// other members may be left out.
TEST(NotificationContentTest, ATableReadsBackAsWritten) {
  const Json table = Json::parse(R"({"dataList": [
      {"channelID": "daily", "channelName": "Daily", "channelDes": "noon and evening", "canShowBadge": true,
       "virationPattern": [0, 120], "explicitID": 7, "smallIconName": "s", "largeIconName": "l", "notiType": "DAILY_9_PM"},
      {"channelID": "weekend", "notiType": "WEEKEND_11AM"}]})");
  std::vector<std::string> errors;
  std::shared_ptr<NotificationConfig> config = ReadNotificationConfig(table, errors);
  ASSERT_TRUE(config) << ::testing::PrintToString(errors);
  const NotiData* evening = config->FindByType(NotiType::DAILY_9_PM);
  ASSERT_TRUE(evening);
  EXPECT_EQ(evening->ChannelName, "Daily");
  EXPECT_EQ(evening->VirationPattern, (std::vector<int64_t>{0, 120}));
  EXPECT_EQ(evening->ExplicitID, 7);
  // A kind that has no entry gives a null pointer, not an entry filled with defaults.
  EXPECT_EQ(config->FindByType(NotiType::DAILY_12_AM), nullptr);
  EXPECT_EQ(config->FindByType(NotiType::WEEKEND_11AM)->ChannelID, "weekend");
  // Written out and read again, the table is the same.
  std::shared_ptr<NotificationConfig> again = ReadNotificationConfig(NotificationConfigJson(*config), errors);
  ASSERT_TRUE(again);
  // Two written forms are compared, not the source text, so defaults that the writer spells out
  // for the short entry do no harm. With ordered_json the order of members counts as well.
  EXPECT_EQ(NotificationConfigJson(*again), NotificationConfigJson(*config));
}

// Reading goes on after a problem, so one call collects errors from several entries. Their order
// is the reader's, not the text's: entry 3 has "virationPattern" before "canShowBadge", yet the
// badge error comes first. Entry 1 shows that "NONE" is accepted as a "notiType", while
// "DAILY_13_PM" in entry 0 is refused.
TEST(NotificationContentTest, ABrokenTableListsEveryProblem) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"no list", R"({"dataList": {}})", {"must be an object with the list \"dataList\""}},
      {"entries",
       R"({"dataList": [{"channelID": "a", "notiType": "DAILY_13_PM"}, {"notiType": "NONE", "chanelName": "x"}, 5,
                        {"channelID": 3, "notiType": "WEEKEND_11AM", "virationPattern": [1, "2"], "canShowBadge": 1}],
           "extra": true})",
       {"unknown member \"extra\"",
        "dataList[0]: \"notiType\" must name a kind of reminder (DAILY_12_AM, WEEKEND_11AM, ...)",
        "dataList[1]: \"channelID\" is missing", "dataList[1]: unknown member \"chanelName\"",
        "dataList[2]: must be an object", "dataList[3]: \"channelID\" must be text",
        "dataList[3]: \"canShowBadge\" must be true or false",
        "dataList[3]: \"virationPattern\" must be a list of whole numbers (milliseconds)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> errors;
    EXPECT_FALSE(ReadNotificationConfig(Json::parse(c.text), errors));
    // The whole vector is compared, so an extra, missing or reordered message fails the case.
    EXPECT_EQ(errors, c.errors);
  }
}

}  // namespace

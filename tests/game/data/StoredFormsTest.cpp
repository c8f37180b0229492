// The stored forms byte for byte: Base64 and XOR written out independently, and the forms read back.
#include <gtest/gtest.h>

#include "game/data/Base64.h"
#include "game/data/LevelSaveData.h"
#include "game/data/SaveFixture.h"
#include "game/data/SaveForms.h"
#include "game/data/SimpleEncrypt.h"
#include "game/data/UserSaveData.h"

using namespace save_testing;

namespace {

// The record used by the byte-for-byte checks and its JSON and Base64, computed outside the program.
UserSaveData KnownRecord() {
  UserSaveData r;
  r.IsNoAd = false;
  r.StartTime = std::chrono::system_clock::now();  // never stored
  r.StartTimeString = "1/2/2026 3:04:05 PM";
  r.IsVibrationOn = true;
  r.IsMusicOn = false;
  r.IsSoundOn = true;
  // The sound ids are deliberately out of order and the second list is empty, so the expected text
  // shows that order is kept and that an empty list is still written as [].
  r.UnlockedThumbSoundList = {{ThemeEnum::Theme2, {5, 3}}, {ThemeEnum::Theme6, {}}};
  return r;
}
// Compared as text, so member order and the lack of spaces matter. Themes appear as numbers:
// Theme2 is 2, Theme6 is 6.
constexpr std::string_view kKnownJson =
    R"({"IsNoAd":false,"StartTimeString":"1/2/2026 3:04:05 PM","IsVibrationOn":true,"IsMusicOn":false,)"
    R"("IsSoundOn":true,"UnlockedThumbSoundList":[{"Theme":2,"UnlockedSound":[5,3]},{"Theme":6,"UnlockedSound":[]}]})";
// Base64 of kKnownJson; a change to the record or its JSON means working this out again.
constexpr std::string_view kKnownBase64 =
    "eyJJc05vQWQiOmZhbHNlLCJTdGFydFRpbWVTdHJpbmciOiIxLzIvMjAyNiAzOjA0OjA1IFBNIiwiSXNWaWJyYXRpb25PbiI6dHJ1ZSwiSXNNdXNp"
    "Y09uIjpmYWxzZSwiSXNTb3VuZE9uIjp0cnVlLCJVbmxvY2tlZFRodW1iU291bmRMaXN0IjpbeyJUaGVtZSI6MiwiVW5sb2NrZWRTb3VuZCI6WzUs"
    "M119LHsiVGhlbWUiOjYsIlVubG9ja2VkU291bmQiOltdfV19";
constexpr std::string_view kLevelJson = R"({"currentLevel":1,"highestLevel":0})";
// The JSON is 35 bytes, eleven groups of three and two left over, hence the single = at the end.
constexpr std::string_view kLevelBase64 = "eyJjdXJyZW50TGV2ZWwiOjEsImhpZ2hlc3RMZXZlbCI6MH0=";

TEST(Base64Test, EncodesTheStandardVectorsAndDecodesThemBack) {
  struct Case {
    std::string_view plain, encoded;
  };
  // RFC 4648, section 10.
  for (Case c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"}, Case{"foob", "Zm9vYg=="},
                 Case{"fooba", "Zm9vYmE="}, Case{"foobar", "Zm9vYmFy"}, Case{"\xff\xfe?>", "//4/Pg=="}}) {
    // The last case is not from the RFC: bytes FF FE 3F split into the six-bit values 63, 63, 56,
    // 63, giving "//4/", so high bytes and the digit 63 are covered too.
    EXPECT_EQ(Base64Encode(c.plain), c.encoded);
    auto decoded = Base64Decode(c.encoded);
    // The empty text must decode to a present but empty result, not to a failure.
    ASSERT_TRUE(decoded) << c.encoded;
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), c.plain);
  }
}

TEST(Base64Test, RejectsWhatTheEncoderNeverWrites) {
  // "Zm8*" and "Zm 9" have a valid length, so only the character check can refuse them. "Zg==Zg=="
  // is two valid texts joined, which fails because padding may only end the whole text.
  for (std::string_view bad : {"Zg=", "Zg", "Z===", "====", "Zm9v====", "Zg==Zg==", "Zm8*", "Zm 9", "Zm9v\n"})
    EXPECT_FALSE(Base64Decode(bad)) << bad;
}

TEST(SimpleEncryptTest, XorsWithTheRepeatedKeyAndUndoesItself) {
  std::vector<uint8_t> data = Bytes("abcdefg");
  // Seven bytes against a three-byte key: the key starts over at d and g, so g meets K again, 0x67
  // ^ 0x4B = 0x2C.
  XorWithKey(data, "KEY");
  EXPECT_EQ(data, XorBytes("abcdefg", "KEY"));
  XorWithKey(data, "KEY");
  EXPECT_EQ(data, Bytes("abcdefg"));
  XorWithKey(data, "");  // a key of length zero leaves the data alone instead of dividing by zero
  EXPECT_EQ(data, Bytes("abcdefg"));
}

TEST(RecordJsonTest, UserRecordIsCompactInDeclarationOrderWithoutStartTime) {
  EXPECT_EQ(CompactJson(WriteRecord(KnownRecord())), kKnownJson);
  EXPECT_EQ(CompactJson(WriteRecord(LevelSaveData(1, 0))), kLevelJson);
}

TEST(RecordJsonTest, ReaderTakesWhatTheWriterWritesAndToleratesMissingAndExtraMembers) {
  std::string error;
  auto json = RecordJson::parse(kKnownJson);
  auto read = RecordFromJson<UserSaveData>(json, error);
  ASSERT_TRUE(read) << error;
  UserSaveData expected = KnownRecord();
  // The JSON carries no start time, so the current time set by KnownRecord has to go before the
  // records are compared.
  expected.StartTime.reset();
  EXPECT_EQ(*read, expected);

  // Absent members keep their defaults, and an unknown member is skipped whatever is nested in it.
  auto partial = RecordFromJson<UserSaveData>(RecordJson::parse(R"({"IsMusicOn":true,"Future":[1,{"x":2}]})"), error);
  ASSERT_TRUE(partial) << error;
  EXPECT_TRUE(partial->IsMusicOn);
  EXPECT_FALSE(partial->IsSoundOn);
  EXPECT_TRUE(partial->UnlockedThumbSoundList.empty());

  auto entry = RecordFromJson<UserSaveData>(RecordJson::parse(R"({"UnlockedThumbSoundList":[{}]})"), error);
  ASSERT_TRUE(entry) << error;
  ASSERT_EQ(entry->UnlockedThumbSoundList.size(), 1u);
  EXPECT_EQ(entry->UnlockedThumbSoundList[0].Theme, ThemeEnum::Theme1);  // a new entry's theme
}

TEST(RecordJsonTest, MembersOfTheWrongKindAreErrorsNamingTheMember) {
  struct Case {
    const char* json;
    const char* member;
  };
  // 4294967296 is 2^32 and -2147483649 is one below the smallest 32-bit integer; cut to 32 bits
  // they would pass as 0 and 2147483647. A bad value inside an entry is reported under the inner
  // member, an entry that is no object under the list.
  for (Case c : {Case{R"({"IsNoAd":"yes"})", "IsNoAd"}, Case{R"({"StartTimeString":5})", "StartTimeString"},
                 Case{R"({"UnlockedThumbSoundList":{}})", "UnlockedThumbSoundList"},
                 Case{R"({"UnlockedThumbSoundList":[{"Theme":1.5}]})", "Theme"},
                 Case{R"({"UnlockedThumbSoundList":[{"UnlockedSound":[1,4294967296]}]})", "UnlockedSound"},
                 Case{R"({"UnlockedThumbSoundList":[{"UnlockedSound":[-2147483649]}]})", "UnlockedSound"},
                 Case{R"({"UnlockedThumbSoundList":[7]})", "UnlockedThumbSoundList"}}) {
    // A fresh string for each case, so a name left by an earlier error cannot satisfy the search.
    std::string error;
    EXPECT_FALSE(RecordFromJson<UserSaveData>(RecordJson::parse(c.json), error)) << c.json;
    EXPECT_NE(error.find(c.member), std::string::npos) << error;
  }
  std::string error;
  // 1e40 is a well-formed JSON number, so the refusal has to come from the range check on the
  // member.
  EXPECT_FALSE(RecordFromJson<LevelSaveData>(RecordJson::parse(R"({"currentLevel":1e40})"), error));
  EXPECT_NE(error.find("currentLevel"), std::string::npos);
}

class StoredFormsTest : public SaveTest {};

TEST_F(StoredFormsTest, PreferenceFormIsTheBase64OfTheJsonText) {
  Start();
  user->SetUserSaveData(KnownRecord());
  user->SaveData();
  EXPECT_EQ(StoredPreference("UserData"), kKnownBase64);
  EXPECT_EQ(StoredPreference("LevelData"), kLevelBase64);  // the new level record, saved at start-up
}

TEST_F(StoredFormsTest, FileFormIsTheJsonBytesXorTheDeviceIdentifier) {
  Start(ESaveType::File);
  user->SetUserSaveData(KnownRecord());
  user->SaveData();
  // The file holds the XORed bytes directly, with no Base64 layer, so it can only be read back
  // with the same device identifier.
  EXPECT_EQ(ReadBytes(RecordFile("UserData")), XorBytes(kKnownJson, kDeviceId));
  EXPECT_EQ(ReadBytes(RecordFile("LevelData")), XorBytes(kLevelJson, kDeviceId));
  // A finished save leaves no temporary file beside the record.
  EXPECT_FALSE(std::filesystem::exists(RecordFile("UserData").string() + ".tmp"));
}

TEST_F(StoredFormsTest, ForeignFormsWrittenOutsideTheProgramAreRead) {
  // Another run (or an earlier version) wrote these; the reader must accept them as they are.
  engine::Prefs(PrefsFile()).SetString("UserData", std::string(kKnownBase64));
  // The preference must be in place before this call, since nothing later asks for a reload.
  Start();
  UserSaveData expected = KnownRecord();
  expected.StartTime.reset();
  EXPECT_EQ(*user->GetUserSaveData(), expected);
  Stop();

  WriteBytes(RecordFile("UserData"), XorBytes(kKnownJson, kDeviceId));
  Start(ESaveType::File);
  EXPECT_EQ(*user->GetUserSaveData(), expected);
  // Matching values would not reveal a complaint logged while reading, so the error count is
  // checked as well.
  EXPECT_EQ(log->Count(engine::LogLevel::Error), 0);
}

}  // namespace

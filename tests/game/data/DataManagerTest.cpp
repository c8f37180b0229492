// The data manager: start-up, both back-ends, pause and quit, damaged values, deleting saves, the
// registry lookups and the designer setting of the back-end.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "game/data/Base64.h"
#include "game/data/GameConfig.h"
#include "game/data/SaveFixture.h"

using namespace save_testing;
using engine::LogLevel;

namespace {

const char* Name(ESaveType t) { return t == ESaveType::File ? "File" : "Preferences"; }

class BothBackEnds : public SaveTest, public ::testing::WithParamInterface<ESaveType> {
 protected:
  ESaveType type() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Save, BothBackEnds, ::testing::Values(ESaveType::Preferences, ESaveType::File),
                         [](const auto& info) { return std::string(Name(info.param)); });

TEST_P(BothBackEnds, FirstStartCreatesTheRecordsAndTheSecondStartLoadsThem) {
  Start(type());
  EXPECT_TRUE(manager->HasData("UserData"));
  EXPECT_TRUE(manager->HasData("LevelData"));
  const UserSaveData& created = *user->GetUserSaveData();
  EXPECT_TRUE(created.IsMusicOn && created.IsSoundOn && created.IsVibrationOn);
  EXPECT_FALSE(created.IsNoAd);
  EXPECT_TRUE(created.UnlockedThumbSoundList.empty());
  EXPECT_EQ(created.StartTime, fixed_now);
  EXPECT_EQ(created.StartTimeString, GeneralDateTimeText(fixed_now));
  EXPECT_EQ(*level->GetLevelSave(), LevelSaveData(1, 0));
  // Compares two booleans, so the line must be present with files and absent with preferences.
  EXPECT_EQ(log->Has(LogLevel::Info, "save path : " + SaveFolder().string()), type() == ESaveType::File);
  // Both calls save by themselves, which is why Stop can follow with no pause or quit. The level
  // goes from (1, 0) to (2, 1): the highest rises to the current 1, then the current becomes 2.
  user->SetMusic(false);
  level->PassLevel();
  Stop();

  // Moving the clock by a day makes a record created anew distinguishable from a loaded one, since
  // its StartTimeString would carry the later time.
  fixed_now += std::chrono::hours(24);
  Start(type());
  // NewData would have switched the music back on and stamped the new time.
  const UserSaveData& loaded = *user->GetUserSaveData();
  EXPECT_FALSE(loaded.IsMusicOn);
  EXPECT_FALSE(loaded.StartTime.has_value());  // only valid in the run that created the record
  EXPECT_EQ(loaded.StartTimeString, GeneralDateTimeText(fixed_now - std::chrono::hours(24)));
  EXPECT_EQ(*level->GetLevelSave(), LevelSaveData(2, 1));
  EXPECT_FALSE(log->HasContaining(LogLevel::Info, "save path : "));  // the folder is there already
  EXPECT_EQ(log->Count(LogLevel::Error), 0);
}

TEST_P(BothBackEnds, GoingToTheBackgroundSavesEveryRecordAndComingBackSavesNothing) {
  Start(type());
  user->GetUserSaveData()->IsMusicOn = false;  // changed in memory only
  level->SetCurrentLevelId(9);
  // Coming back is tested first, while memory and store still differ. After a pause they would be
  // equal, and an unwanted save on return could not be seen.
  engine->app().NotifyPause(false);
  EXPECT_TRUE(Stored()->IsMusicOn);
  EXPECT_EQ(manager->LoadData<LevelSaveData>("LevelData")->currentLevel, 1);
  engine->app().NotifyPause(true);
  EXPECT_FALSE(Stored()->IsMusicOn);
  EXPECT_EQ(manager->LoadData<LevelSaveData>("LevelData")->currentLevel, 9);
}

TEST_P(BothBackEnds, QuittingSavesEveryRecord) {
  Start(type());
  user->GetUserSaveData()->IsSoundOn = false;
  // The save has to come from this notification, because Stop drops the engine without any quit
  // handling and the switch was changed in memory only.
  engine->app().NotifyQuit();
  Stop();
  Start(type());
  EXPECT_FALSE(user->HasSound());
}

TEST_P(BothBackEnds, ASwitchSurvivesAKillWithoutPauseBecauseTheSetterSaved) {
  Start(type());
  user->SetVibration(false);
  user->UnlockSoundItem(12, ThemeEnum::Theme3);
  Stop();  // no pause, no quit
  Start(type());
  EXPECT_FALSE(user->HasVibration());
  ASSERT_EQ(user->GetUserSaveData()->UnlockedThumbSoundList.size(), 1u);
  EXPECT_EQ(user->GetUserSaveData()->UnlockedThumbSoundList[0].UnlockedSound, std::vector<int32_t>{12});
}

TEST_P(BothBackEnds, DeleteAllDataResetsAndSavesEveryRecord) {
  Start(type());
  user->SetNoAd(true);
  level->PassLevel();
  // Both records differ from their defaults by now, with IsNoAd true and the level at (2, 1), so
  // the stored defaults below can only come from the reset being saved.
  manager->DeleteAllData();
  EXPECT_FALSE(Stored()->IsNoAd);
  EXPECT_EQ(*manager->LoadData<LevelSaveData>("LevelData"), LevelSaveData(1, 0));
}

TEST_F(SaveTest, DeleteSaveWithThePreferenceStoreRemovesEveryKeyAndKeepsRecordsInMemory) {
  Start();
  // These two keys belong to no registered record. They show that DeleteSave empties the whole
  // store and not just the records the manager knows.
  engine->prefs().SetInt("IsSoundOn", 1);
  engine->prefs().SetInt("count_rate", 3);
  // Changed in memory only, so when it turns up in the store at the end, it got there with the
  // save made by SetMusic.
  user->GetUserSaveData()->IsNoAd = true;
  manager->DeleteSave();
  for (const char* key : {"UserData", "LevelData", "IsSoundOn", "count_rate"})
    EXPECT_FALSE(PreferenceStored(key)) << key;
  EXPECT_TRUE(user->HasNoAd());
  user->SetMusic(false);  // the next change stores the whole record again
  EXPECT_TRUE(PreferenceStored("UserData"));
  EXPECT_TRUE(Stored()->IsNoAd);
}

TEST_F(SaveTest, DeleteSaveWithFilesRemovesTheFolderAndLaterSavesMakeItAgain) {
  Start(ESaveType::File);
  ASSERT_TRUE(std::filesystem::exists(RecordFile("UserData")));
  manager->DeleteSave();
  EXPECT_TRUE(log->Has(LogLevel::Info, "Folder exists. Deleting the folder..."));
  EXPECT_TRUE(log->Has(LogLevel::Info, "Folder deleted."));
  EXPECT_FALSE(std::filesystem::exists(SaveFolder()));
  EXPECT_TRUE(user->HasMusic());  // records in memory are untouched
  EXPECT_FALSE(manager->HasData("UserData"));

  // Clearing drops the two folder messages of the first deletion, which would otherwise hide
  // whether the second one logs anything.
  log->Clear();
  manager->DeleteSave();  // nothing to delete: nothing logged
  EXPECT_TRUE(log->lines().empty());

  user->SetMusic(false);
  EXPECT_TRUE(std::filesystem::exists(RecordFile("UserData")));
  EXPECT_FALSE(manager->LoadData<UserSaveData>("UserData")->IsMusicOn);
  EXPECT_EQ(log->Count(LogLevel::Error), 0);
}

// A value stored under "UserData" that cannot be decoded, in one back-end.
struct DamagedCase {
  const char* name;
  ESaveType type;
  std::vector<uint8_t> stored;  // the preference string, or the file's bytes
  const char* reason;           // a fragment of the logged error
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of a dump
// of the struct's bytes.
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

std::vector<DamagedCase> DamagedCases() {
  const std::string valid = R"({"IsNoAd":true,"IsMusicOn":false})";
  // XOR keeps the length, so the 33 bytes of JSON are cut to 16. Unscrambled they read
  // {"IsNoAd":true," and end at the opening quote of the next name, which gives correct scrambling
  // around incomplete JSON.
  std::vector<uint8_t> truncated = XorBytes(valid, kDeviceId);
  truncated.resize(truncated.size() / 2);
  // The space before the brace is needed. It makes 16 bytes, which encode to 24 characters ending
  // in two padding signs. Without it, 15 bytes would encode with no padding, find would return
  // npos and erase would throw.
  std::string unpadded = Base64Encode(R"({"IsNoAd":true })");
  unpadded.erase(unpadded.find('='));
  return {
      {"NotBase64", ESaveType::Preferences, Bytes("eyJ*SXNOb0FkIjp0cnVlfQ=="), "not valid Base64"},
      {"Base64WithoutPadding", ESaveType::Preferences, Bytes(unpadded), "not valid Base64"},
      {"Base64OfText", ESaveType::Preferences, Bytes(Base64Encode("hello there")), "not valid JSON"},
      {"Base64OfBadUtf8", ESaveType::Preferences, Bytes(Base64Encode("{\"StartTimeString\":\"\xc3\x28\"}")),
       "not valid JSON"},
      {"Base64OfArray", ESaveType::Preferences, Bytes(Base64Encode("[true]")), "not an object"},
      {"WrongMemberKind", ESaveType::Preferences, Bytes("eyJJc05vQWQiOiJ5ZXMifQ=="), "IsNoAd"},
      {"EmptyValue", ESaveType::Preferences, {}, "empty"},
      {"RandomBytes", ESaveType::File, {0x00, 0xff, 0x13, 0x80, 0x7f, 0x42}, "not valid JSON"},
      {"PlainJson", ESaveType::File, Bytes(valid), "not valid JSON"},
      {"OtherDevice", ESaveType::File, XorBytes(valid, "another-device-id"), "not valid JSON"},
      {"Truncated", ESaveType::File, truncated, "not valid JSON"},
      {"EmptyFile", ESaveType::File, {}, "empty"},
      {"WrongMemberKindInFile", ESaveType::File, XorBytes(R"({"UnlockedThumbSoundList":[{"Theme":"x"}]})", kDeviceId),
       "Theme"},
  };
}

class DamagedValues : public SaveTest, public ::testing::WithParamInterface<DamagedCase> {};

INSTANTIATE_TEST_SUITE_P(Save, DamagedValues, ::testing::ValuesIn(DamagedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(DamagedValues, AreLoggedKeptAsideUnchangedAndTheRecordIsCreatedAnew) {
  const DamagedCase& c = GetParam();
  std::string stored(c.stored.begin(), c.stored.end());
  // The value must be on disk before Start, which loads it. In the preference branch the temporary
  // store is destroyed at the end of its statement, before the engine opens the same file.
  if (c.type == ESaveType::File) WriteBytes(RecordFile("UserData"), c.stored);
  else engine::Prefs(PrefsFile()).SetString("UserData", stored);

  Start(c.type);
  // One single line must have the error level, the key and the reason. Finding them spread over
  // several lines does not count.
  bool logged = false;
  for (const auto& line : log->lines())
    logged |= line.level == LogLevel::Error && line.text.find("UserData") != std::string::npos &&
              line.text.find(c.reason) != std::string::npos;
  EXPECT_TRUE(logged) << "no error naming UserData and \"" << c.reason << "\"";
  // The suffix follows the complete file name, giving UserData.txt.damaged, while the preference
  // store adds it to the bare key, giving UserData.damaged.
  if (c.type == ESaveType::File) EXPECT_EQ(ReadBytes(RecordFile("UserData").string() + ".damaged"), c.stored);
  else EXPECT_EQ(StoredPreference("UserData.damaged"), stored);
  // Created anew with its defaults, and stored.
  EXPECT_TRUE(user->HasMusic());
  EXPECT_FALSE(user->HasNoAd());
  auto again = manager->LoadData<UserSaveData>("UserData");
  ASSERT_TRUE(again);
  // Compared in written form, which has no StartTime member. That field is set only in the run
  // that created the record, so the loaded copy lacks it.
  EXPECT_EQ(WriteRecord(*again), WriteRecord(*user->GetUserSaveData()));
  // The level record is missing in this run too, so the count also shows that creating an absent
  // record is no error.
  EXPECT_EQ(log->Count(LogLevel::Error), 1);
}

// A record stored under its key as a number rather than text is kept aside as it was stored.
TEST_F(SaveTest, ARecordOfTheWrongTypeIsKeptAsideAsStored) {
  engine::Prefs(PrefsFile()).SetInt("UserData", 7);
  Start();
  EXPECT_TRUE(log->HasContaining(LogLevel::Error,
                                 "Saved record UserData cannot be read (the stored value is an integer, not text)"));
  engine::Prefs stored = OnDisk();
  // Checking the type as well as the value shows that the number was moved as a number and not
  // turned into the text "7".
  EXPECT_EQ(stored.TypeOf("UserData.damaged"), "int");
  EXPECT_EQ(stored.GetInt("UserData.damaged"), 7);
  EXPECT_EQ(stored.TypeOf("UserData"), "string") << "created anew";
}

// Binary data another program stored under the key (an SQLite BLOB, even one that starts with a zero
// byte) is named as such and kept aside byte for byte.
TEST_F(SaveTest, ABinaryRecordIsNamedAsSuchAndKeptAsideByteForByte) {
  { engine::Prefs made(PrefsFile()); }
  // The store opened and closed just above has created the database and its prefs table, which the
  // INSERT needs.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(PrefsFile().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "INSERT INTO prefs VALUES ('UserData', 2, X'00657945');", nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Closed before Start, so the engine opens the database with no other connection from this test
  // on it.
  sqlite3_close(db);
  Start();
  EXPECT_TRUE(log->HasContaining(LogLevel::Error,
                                 "Saved record UserData cannot be read (the stored value is binary data (an "
                                 "SQLite BLOB), not text); it is kept unchanged as UserData.damaged"));
  // The value starts with a zero byte, so code that took it for a C string would see no characters
  // and report it as empty.
  EXPECT_FALSE(log->HasContaining(LogLevel::Error, "empty"));
  EXPECT_EQ(OnDisk().TypeOf("UserData"), "string") << "created anew";
  // This connection bypasses the engine's store and does no flushing. It relies on the OnDisk call
  // just above having waited for the running engine's writes.
  ASSERT_EQ(sqlite3_open(PrefsFile().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* read = nullptr;
  // typeof shows how SQLite itself holds the value, and hex makes the bytes after the leading zero
  // comparable as text.
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT kind, typeof(value), hex(value) FROM prefs WHERE key = 'UserData.damaged';",
                               -1, &read, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(read, 0), 2);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(read, 1)), "blob");
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(read, 2)), "00657945");
  // The statement has to be finalized first, as sqlite3_close refuses to close a connection that
  // still has one.
  sqlite3_finalize(read);
  sqlite3_close(db);
}

TEST_F(SaveTest, ASecondDamagedValueIsKeptBesideTheFirst) {
  for (int run = 0; run < 2; ++run) {
    // In the second pass the first run is still alive while its record is overwritten. Start then
    // ends that run without saving, so "second" is what the new run finds.
    WriteBytes(RecordFile("UserData"), Bytes(run == 0 ? "first" : "second"));
    Start(ESaveType::File);
  }
  EXPECT_EQ(ReadBytes(RecordFile("UserData").string() + ".damaged"), Bytes("first"));
  EXPECT_EQ(ReadBytes(RecordFile("UserData").string() + ".damaged.2"), Bytes("second"));
  // The file run ends before the preference file is opened here, and the two runs below are
  // stopped or replaced in the same way.
  Stop();
  engine::Prefs(PrefsFile()).SetString("UserData", "bad one");
  Start();
  Stop();
  engine::Prefs(PrefsFile()).SetString("UserData", "bad two");
  Start();
  EXPECT_EQ(StoredPreference("UserData.damaged"), "bad one");
  EXPECT_EQ(StoredPreference("UserData.damaged.2"), "bad two");
}

// A record file that is no plain file of the data folder is never read (a FIFO would hold the start,
// a huge file would fill the memory, a link would read elsewhere): it is kept aside as a damaged one
// is, and what it leads to stays untouched.
TEST_F(SaveTest, ARecordFileThatIsNoPlainFileOfTheDataFolderIsKeptAsideUnread) {
  namespace fs = std::filesystem;
  TempFolder elsewhere;
  // The link's target sits in a second temporary folder, so following the link really does leave
  // the data folder.
  const fs::path outside = elsewhere.path() / "secret.txt";
  struct Case {
    const char* name;
    // A std::function is needed because the link case captures the outside path, which a plain
    // function pointer could not hold.
    std::function<void(const fs::path&)> make;
    const char* reason;
  };
  const Case cases[] = {
      {"a FIFO", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0644), 0); }, "is a FIFO, not a regular file"},
      {"a sparse gigabyte",
       [](const fs::path& f) {
         // resize_file needs an existing file. It then extends these two bytes to 1,073,741,824
         // without writing the rest, far beyond the 1,048,576 bytes of 1 MiB.
         WriteBytes(f, Bytes("{}"));
         fs::resize_file(f, size_t(1) << 30);
       },
       "is larger than 1 MiB"},
      {"a link out of the data folder", [&](const fs::path& f) { fs::create_symlink(outside, f); }, "leads outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stop();
    // Without this, the .damaged entry of the previous case would satisfy the existence check
    // below. remove_all deletes a link itself and not its target.
    fs::remove_all(SaveFolder());
    // The target is a valid record scrambled with the right key, so reading through the link would
    // turn IsNoAd on and fail the check below.
    WriteBytes(outside, XorBytes(R"({"IsNoAd":true})", kDeviceId));
    fs::create_directories(SaveFolder());
    c.make(RecordFile("UserData"));
    Start(ESaveType::File);
    EXPECT_TRUE(log->HasContaining(LogLevel::Error, "Saved record UserData cannot be read (")) << c.reason;
    EXPECT_TRUE(log->HasContaining(LogLevel::Error, c.reason));
    // symlink_status looks at the entry itself, so a link that was kept aside counts whatever it
    // points to.
    EXPECT_TRUE(fs::exists(fs::symlink_status(RecordFile("UserData").string() + ".damaged")));
    EXPECT_FALSE(user->HasNoAd()) << "nothing was read through it";
    // Forces another write of the record. The next two checks show that it made a file of its own
    // and did not write through the link.
    user->SetMusic(false);
    EXPECT_EQ(ReadBytes(outside), XorBytes(R"({"IsNoAd":true})", kDeviceId));
    EXPECT_FALSE(fs::is_symlink(RecordFile("UserData")));
  }
}

TEST_F(SaveTest, WithoutADeviceIdentifierFilesUseAStableInstallationIdentifier) {
  RunOptions no_id;
  no_id.save_type = ESaveType::File;
  // An empty value also makes Start clear the device's own identifier, so the manager has none to
  // use.
  no_id.device_id = "";
  Start(no_id);
  user->SetSound(false);
  std::string id = manager->ScrambleKey();
  ASSERT_EQ(id.size(), 32u);
  EXPECT_EQ(ReadBytes(folder.path() / "installation-id"), Bytes(id));
  // Rebuilds the expected file independently: the compact JSON of the record in memory, XORed with
  // the identifier that the manager reports.
  std::string json = CompactJson(WriteRecord(*user->GetUserSaveData()));
  EXPECT_EQ(ReadBytes(RecordFile("UserData")), XorBytes(json, id));
  manager->DeleteSave();  // the identifier lives outside the Save folder
  // DeleteSave removed the record along with its folder. Saving again gives the next run something
  // to decode, which works only if it finds the same identifier.
  user->SaveData();
  Stop();
  Start(no_id);
  EXPECT_EQ(manager->ScrambleKey(), id);
  EXPECT_FALSE(user->HasSound());
  EXPECT_EQ(log->Count(LogLevel::Error), 0);
}

TEST_F(SaveTest, EveryFileWriteIsReportedWithItsPathAndBytes) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> writes;
  // Subscribed before any scene starts, so the writes of start-up are seen too.
  auto observe = [&](engine::Engine& e) {
    SaveSystemHooks::Of(e).on_file_write.Subscribe(this, [&](const SaveFileWrite& w) {
      writes.emplace_back(w.path, std::vector<uint8_t>(w.bytes.begin(), w.bytes.end()));
    });
  };
  RunOptions options;
  options.save_type = ESaveType::File;
  options.before_scene = observe;
  Start(options);
  ASSERT_EQ(writes.size(), 2u);  // the two new records
  user->SetMusic(false);
  level->PassLevel();
  // One more write for each call, in call order: index 2 is the user record and index 3 the level
  // record.
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes[2].first, RecordFile("UserData").string());
  EXPECT_EQ(writes[2].second, ReadBytes(RecordFile("UserData")));
  EXPECT_EQ(writes[3].first, RecordFile("LevelData").string());
  EXPECT_EQ(writes[3].second, ReadBytes(RecordFile("LevelData")));
}

TEST_F(SaveTest, SaveTypeIsADesignerSettingByNameOrNumber) {
  struct Case {
    const char* setting;
    ESaveType expected;
    bool error;
  };
  for (Case c : {Case{"DataManager.SaveType=File", ESaveType::File, false},
                 Case{"DataManager.SaveType=1", ESaveType::File, false},
                 Case{"DataManager.SaveType=Preferences", ESaveType::Preferences, false},
                 Case{"DataManager.SaveType=0", ESaveType::Preferences, false},
                 Case{"DataManager.SaveType=Disk", ESaveType::Preferences, true},
                 Case{"DataManager.SaveType=7", ESaveType::Preferences, true}}) {
    // save_type stays at Preferences and the scene assigns it, so File can only come from the
    // setting. For "Preferences" and "0" the value equals that default, and the missing error is
    // what shows they were accepted.
    RunOptions options;
    options.settings = {c.setting};
    Start(options);
    EXPECT_EQ(manager->SaveType, c.expected) << c.setting;
    EXPECT_EQ(log->HasContaining(LogLevel::Error, "Setting not applied: DataManager.SaveType"), c.error) << c.setting;
    // The override is in place before start-up: the records went to the chosen back-end.
    EXPECT_EQ(std::filesystem::exists(RecordFile("UserData")), c.expected == ESaveType::File) << c.setting;
    Stop();
    // A folder left by a File case would make the existence check fail for the Preferences cases
    // that follow.
    std::filesystem::remove_all(SaveFolder());
  }
}

// Journals every operation the manager calls, to check the start-up order.
class JournalData : public GameData {
  MIXSTAGE_COMPONENT(JournalData, "JournalData")
 public:
  // Filled in by the scene builder after the component is added. Start-up comes with activation,
  // once the builder is done, so the pointer is set before the first call.
  std::vector<std::string>* journal = nullptr;
  bool stored = false;
  bool update = false;
  void Initiate() override { journal->push_back("Initiate"); }
  void NewData() override { journal->push_back("NewData"); }
  void UpdateData() override { journal->push_back("UpdateData"); }
  void SaveData() override { journal->push_back("SaveData"); }
  void LoadData() override { journal->push_back("LoadData"); }
  bool HasData() override {
    journal->push_back("HasData");
    return stored;
  }
  // Leaves no entry in the journal, so the expected sequences below do not mention this query.
  bool HasUpdateData() override { return update; }
};

// Reaches the data manager from its own creation handler, before the manager's handler runs.
class EarlyCaller : public engine::Component {
  MIXSTAGE_COMPONENT(EarlyCaller, "EarlyCaller")
 protected:
  void Awake() override { DataManager::Instance(); }
};

class StartUpOrder : public ::testing::Test {
 protected:
  TempFolder folder;
  engine::LogCapture log;
  std::vector<std::string> journal;
  // Declared last so that the folder exists when its path is read here, and so that the journal
  // and folder outlive the engine whose components use them.
  engine::Engine engine{engine::EngineConfig{folder.path().string(), kDeviceId}};

  // One manager with a journaling holder; `early` puts a component that calls Instance() first.
  DataManager* Run(bool stored, bool update, bool early) {
    DataManager* manager = nullptr;
    engine.scenes().Register("Order", [&](engine::Scene& scene) {
      // Created ahead of the manager's node so that its handler runs first and reaches a manager
      // that has not yet started up.
      if (early) scene.CreateRoot("Early")->AddComponent<EarlyCaller>();
      engine::Node* root = scene.CreateRoot("Managers");
      manager = root->AddComponent<DataManager>();
      auto* holder = root->AddComponent<JournalData>();
      holder->journal = &journal;
      holder->stored = stored;
      holder->update = update;
      manager->GameDatasList.emplace_back(holder);
    });
    engine.scenes().LoadScene("Order");
    return manager;
  }
};

TEST_F(StartUpOrder, MissingRecordIsCreatedThenInitiated) {
  Run(false, false, false);
  // LoadData comes before HasData, and the manager adds no SaveData of its own after NewData.
  EXPECT_EQ(journal, (std::vector<std::string>{"LoadData", "HasData", "NewData", "Initiate"}));
}

TEST_F(StartUpOrder, StoredRecordThatAsksForAnUpdateIsMigratedAndLogged) {
  Run(true, true, false);
  // For a stored record UpdateData takes the place of NewData, and Initiate still comes last.
  EXPECT_EQ(journal, (std::vector<std::string>{"LoadData", "HasData", "UpdateData", "Initiate"}));
  EXPECT_TRUE(log.Has(LogLevel::Error, "JournalData has Update!!"));
}

TEST_F(StartUpOrder, RunsOnceWhenTheManagerIsReachedBeforeItsCreationHandler) {
  DataManager* manager = Run(true, false, true);
  EXPECT_EQ(journal, (std::vector<std::string>{"LoadData", "HasData", "Initiate"}));
  EXPECT_EQ(DataManager::Instance(), manager);
  engine.app().NotifyPause(true);
  engine.app().NotifyPause(false);
  EXPECT_EQ(journal.back(), "SaveData");
  // Only the pause may save. A manager that had started up twice could also react twice, which
  // would show here as a second entry.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "SaveData"), 1);
}

// Catalogue assets for the lookups: a base, a subclass and an impostor claiming the base's name.
class ConfigA : public GameConfig {
  MIXSTAGE_CONFIG("Test.ConfigA")
};
class ConfigB : public ConfigA {
  MIXSTAGE_CONFIG("Test.ConfigB")
};
class FakeConfigA : public GameConfig {
  MIXSTAGE_CONFIG("Test.ConfigA")
};
class SpecialUserData : public UserData {
  MIXSTAGE_COMPONENT(SpecialUserData, "SpecialUserData")
};
class FakeUserData : public GameData {
  MIXSTAGE_COMPONENT(FakeUserData, "UserData")
};

class Registry : public ::testing::Test {
 protected:
  TempFolder folder;
  engine::LogCapture log;
  // Members are initialised in declaration order, and each one from here on uses those above it:
  // the engine needs the folder, the scene the engine, and the manager the scene.
  engine::Engine engine{engine::EngineConfig{folder.path().string(), kDeviceId}};
  engine::Scene* scene = engine.scenes().CreateScene("Registry");
  DataManager* manager = scene->CreateRoot("Data")->AddComponent<DataManager>();
};

TEST_F(Registry, ConfigLookupMatchesTheExactTypeOnly) {
  auto b = std::make_shared<ConfigB>();
  auto a = std::make_shared<ConfigA>();
  // The leading null shows that empty slots in the list are passed over.
  manager->GameConfigsList = {nullptr, b, a};
  EXPECT_EQ(manager->GetConfig<ConfigA>(), a.get());  // the subclass listed first does not match
  EXPECT_EQ(manager->GetConfig<ConfigB>(), b.get());
  manager->GameConfigsList = {b};
  EXPECT_EQ(manager->GetConfig<ConfigA>(), nullptr);
  EXPECT_TRUE(log.lines().empty());  // none, silently
  // The declared name matches but the C++ type does not. Unlike a plain miss, this is logged as an
  // error besides returning null.
  manager->GameConfigsList = {std::make_shared<FakeConfigA>()};
  EXPECT_EQ(manager->GetConfig<ConfigA>(), nullptr);
  EXPECT_TRUE(log.Has(LogLevel::Error, "Missing GameConfig: Test.ConfigA"));
}

TEST_F(Registry, DataLookupMatchesTheExactTypeOnly) {
  engine::Node* node = scene->CreateRoot("Holders");
  auto* special = node->AddComponent<SpecialUserData>();
  manager->GameDatasList = {special};
  EXPECT_EQ(manager->GetData<UserData>(), nullptr);  // a subclass does not match
  EXPECT_EQ(manager->GetData<SpecialUserData>(), special);
  EXPECT_EQ(manager->GetData<LevelData>(), nullptr);  // not registered
  EXPECT_TRUE(log.lines().empty());
  auto* user = node->AddComponent<UserData>();
  manager->GameDatasList.emplace_back(user);
  EXPECT_EQ(manager->GetData<UserData>(), user);
  // The impostor stands before the real holder. The result is still null, so the lookup settles on
  // the first entry with a matching name and does not go on to the real one.
  manager->GameDatasList = {node->AddComponent<FakeUserData>(), user};
  EXPECT_EQ(manager->GetData<UserData>(), nullptr);
  EXPECT_TRUE(log.Has(LogLevel::Error, "Missing GameData: UserData"));
}

}  // namespace

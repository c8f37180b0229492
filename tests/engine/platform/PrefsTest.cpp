// The preference store: durability across a killed process, typed reads, deletes, observers, writes
// while another process holds the lock, and the in-memory fallback when the file cannot be used.
#include "engine/platform/Prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/TempDir.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;
using engine::PrefsWrite;

class PrefsTest : public ::testing::Test {
 protected:
  PrefsTest() { engine::Log::SetPrintToStderr(false); }
  std::filesystem::path file() const { return dir / "prefs.sqlite"; }
  testutil::TempDir dir;
};

// The child writes an integer and a string per round and reports the round on the pipe only once
// Save() said both are on disk (as the end of a frame does). It never returns to the test runner.
[[noreturn]] void WriteUntilKilled(const std::filesystem::path& file, int report_fd) {
  Prefs prefs(file);
  for (int32_t i = 0;; ++i) {
    prefs.SetInt("int/" + std::to_string(i), i * 7);
    prefs.SetString("str/" + std::to_string(i), "value " + std::to_string(i));
    while (!prefs.Save()) {
    }
    if (write(report_fd, &i, sizeof i) != sizeof i) _exit(3);
  }
}

// Reads every round number the child reported; blocks until `count` arrived or the pipe closed.
int32_t ReadReports(int fd, int32_t count) {
  int32_t last = -1, value = 0;
  for (int32_t n = 0; count < 0 || n < count; ++n) {
    if (read(fd, &value, sizeof value) != sizeof value) break;
    last = value;
  }
  return last;
}

TEST_F(PrefsTest, EverySavedWriteSurvivesSigkill) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 4; ++round) {
    testutil::TempDir run_dir;
    auto store = run_dir / "prefs.sqlite";
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipe_fds[0]);
      WriteUntilKilled(store, pipe_fds[1]);
    }
    close(pipe_fds[1]);
    int32_t kill_after = std::uniform_int_distribution<int32_t>(20, 600)(rng);
    int32_t last = ReadReports(pipe_fds[0], kill_after);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own, status " << status;
    // Rounds reported between our read and the kill count too.
    int32_t late = ReadReports(pipe_fds[0], -1);
    if (late > last) last = late;
    close(pipe_fds[0]);
    ASSERT_GE(last, kill_after - 1);

    Prefs reopened(store);
    for (int32_t i = 0; i <= last; ++i) {
      ASSERT_EQ(reopened.GetInt("int/" + std::to_string(i), -1), i * 7) << "round " << round << " value " << i;
      ASSERT_EQ(reopened.GetString("str/" + std::to_string(i)), "value " + std::to_string(i))
          << "round " << round << " value " << i;
    }
  }
}

TEST_F(PrefsTest, ValuesPersistAcrossReopen) {
  {
    Prefs prefs(file());
    prefs.SetInt("coins", -42);
    prefs.SetFloat("volume", 0.25f);
    prefs.SetString("name", "stage one");
    prefs.SetString("empty", "");
  }
  Prefs prefs(file());
  EXPECT_EQ(prefs.GetInt("coins"), -42);
  EXPECT_FLOAT_EQ(prefs.GetFloat("volume"), 0.25f);
  EXPECT_EQ(prefs.GetString("name"), "stage one");
  EXPECT_TRUE(prefs.HasKey("empty"));
  EXPECT_EQ(prefs.GetString("empty", "fallback"), "");
}

TEST_F(PrefsTest, ReadingUnderAnotherTypeGivesTheDefault) {
  Prefs prefs(file());
  prefs.SetInt("i", 5);
  prefs.SetFloat("f", 1.5f);
  prefs.SetString("s", "7");
  struct Case {
    const char* key;
    int as_int;
    float as_float;
    std::string as_string;
  };
  // Defaults are -1, -2.5 and "d"; only the stored type reads its value.
  for (const Case& c : {Case{"i", 5, -2.5f, "d"}, Case{"f", -1, 1.5f, "d"}, Case{"s", -1, -2.5f, "7"},
                        Case{"missing", -1, -2.5f, "d"}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(prefs.GetInt(c.key, -1), c.as_int);
    EXPECT_FLOAT_EQ(prefs.GetFloat(c.key, -2.5f), c.as_float);
    EXPECT_EQ(prefs.GetString(c.key, "d"), c.as_string);
  }
}

TEST_F(PrefsTest, OverwriteWithAnotherTypeReplacesTheValueOnDisk) {
  {
    Prefs prefs(file());
    prefs.SetInt("k", 3);
    prefs.SetString("k", "three");
  }
  Prefs prefs(file());
  EXPECT_EQ(prefs.GetInt("k", -1), -1);
  EXPECT_EQ(prefs.GetString("k"), "three");
}

TEST_F(PrefsTest, DeleteKeyAndDeleteAllReachTheFile) {
  {
    Prefs prefs(file());
    prefs.SetInt("a", 1);
    prefs.SetInt("b", 2);
    prefs.SetInt("c", 3);
    prefs.DeleteKey("a");
    prefs.DeleteKey("never-there");
    EXPECT_FALSE(prefs.HasKey("a"));
    EXPECT_TRUE(prefs.HasKey("b"));
  }
  {
    Prefs prefs(file());
    EXPECT_FALSE(prefs.HasKey("a"));
    EXPECT_EQ(prefs.GetInt("b"), 2);
    prefs.DeleteAll();
    EXPECT_FALSE(prefs.HasKey("b"));
    prefs.SetInt("after", 9);
  }
  Prefs prefs(file());
  EXPECT_FALSE(prefs.HasKey("b"));
  EXPECT_FALSE(prefs.HasKey("c"));
  EXPECT_EQ(prefs.GetInt("after"), 9);
}

TEST_F(PrefsTest, ObserversSeeEveryWriteInOrder) {
  Prefs prefs(file());
  std::vector<PrefsWrite> seen;
  prefs.on_write.Subscribe(this, [&](const PrefsWrite& w) { seen.push_back(w); });
  prefs.SetInt("i", 4);
  prefs.SetFloat("f", 0.5f);
  prefs.SetString("s", "x");
  prefs.DeleteKey("i");
  prefs.DeleteAll();
  ASSERT_EQ(seen.size(), 5u);
  using K = PrefsWrite::Kind;
  EXPECT_EQ(seen[0].kind, K::Int);
  EXPECT_EQ(seen[0].key, "i");
  EXPECT_EQ(seen[0].value, 4);
  EXPECT_EQ(seen[1].kind, K::Float);
  EXPECT_EQ(seen[1].value.get<double>(), 0.5);
  EXPECT_EQ(seen[2].kind, K::String);
  EXPECT_EQ(seen[2].value, "x");
  EXPECT_EQ(seen[3].kind, K::Delete);
  EXPECT_EQ(seen[3].key, "i");
  EXPECT_TRUE(seen[3].value.is_null());
  EXPECT_EQ(seen[4].kind, K::DeleteAll);
}

// Runs SQL on a database of our own making, outside the store.
void Sql(const std::filesystem::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// The file's bytes; "" for a folder or nothing.
std::string Bytes(const std::filesystem::path& file) {
  if (!std::filesystem::is_regular_file(file)) return "";
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Stores that cannot be used: each logs an error, the file is left exactly as it was, and the run goes
// on with values in memory.
TEST_F(PrefsTest, UnusableStoreLogsLeavesTheFileAloneAndKeepsValuesInMemory) {
  struct Case {
    const char* name;
    const char* relative;  // the store's path inside the case folder
    void (*prepare)(const std::filesystem::path& file);
    const char* problem;
  };
  const Case cases[] = {
      {"a folder in its place", "prefs.sqlite",
       [](const std::filesystem::path& f) { std::filesystem::create_directories(f); }, "cannot be opened"},
      {"not a database", "prefs.sqlite",
       [](const std::filesystem::path& f) { std::ofstream(f) << std::string(4096, 'x'); },
       "is unusable: file is not a database"},
      {"missing parent folder", "no/such/prefs.sqlite", [](const std::filesystem::path&) {}, "cannot be opened"},
      {"another program's database", "prefs.sqlite",
       [](const std::filesystem::path& f) {
         Sql(f, "CREATE TABLE scores (name TEXT); INSERT INTO scores VALUES ('x');");
       },
       "is unusable: the file holds a database that is not a preference store"},
      {"a prefs table of other columns", "prefs.sqlite",
       [](const std::filesystem::path& f) { Sql(f, "CREATE TABLE prefs (name TEXT PRIMARY KEY, data BLOB);"); },
       "is unusable: "},
      {"a link out of the data folder", "data/prefs.sqlite",
       [](const std::filesystem::path& f) {
         const auto outside = f.parent_path().parent_path() / "outside.sqlite";
         Sql(outside, "CREATE TABLE prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value);");
         std::filesystem::create_directories(f.parent_path());
         std::filesystem::create_symlink(outside, f);
       },
       "is unusable: it leads outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testutil::TempDir case_dir;
    auto store = case_dir / c.relative;
    c.prepare(store);
    const std::string before = Bytes(store);
    {
      LogCapture log;
      Prefs prefs(store);
      EXPECT_TRUE(log.Has(LogLevel::Error, "Preferences are kept in memory for this run only"));
      EXPECT_TRUE(log.HasContaining(LogLevel::Error, c.problem)) << log.lines()[0].text;
      EXPECT_FALSE(prefs.writable());
      ASSERT_EQ(prefs.problems().size(), 2u);
      int errors_after_open = log.Count(LogLevel::Error);
      prefs.SetInt("k", 11);
      prefs.SetString("s", "v");
      EXPECT_EQ(prefs.GetInt("k"), 11);
      EXPECT_EQ(prefs.GetString("s"), "v");
      prefs.DeleteKey("k");
      EXPECT_FALSE(prefs.HasKey("k"));
      prefs.DeleteAll();
      EXPECT_EQ(log.Count(LogLevel::Error), errors_after_open) << "in-memory writes must not log";
    }
    EXPECT_TRUE(Bytes(store) == before) << "the file was changed";
  }
}

// Another connection to the store holding a write transaction, as another process would.
class HeldLock {
 public:
  explicit HeldLock(const std::filesystem::path& store) {
    { Prefs create(store); }
    EXPECT_EQ(sqlite3_open(store.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~HeldLock() {
    Release();
    sqlite3_close(db_);
  }
  void Release() { sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr); }

 private:
  sqlite3* db_ = nullptr;
};

// Another process holding a write transaction: writes return at once, wait off the frame loop (only
// the latest value per key) and land when the lock goes.
TEST_F(PrefsTest, ALockHeldByAnotherProcessDelaysWritesWithoutLosingThem) {
  HeldLock other(file());
  {
    LogCapture log;
    Prefs prefs(file());
    for (int i = 1; i <= 3; ++i) prefs.SetInt("coins", i);
    prefs.SetString("name", "held");
    EXPECT_FALSE(prefs.Save()) << "nothing can be on disk while the other process holds the lock";
    EXPECT_EQ(prefs.GetInt("coins"), 3) << "reads see the queued value";
    other.Release();
    EXPECT_TRUE(prefs.Flush(std::chrono::seconds(30)));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    {
      Prefs reader(file());
      EXPECT_EQ(reader.GetInt("coins"), 3);
      EXPECT_EQ(reader.GetString("name"), "held");
    }
  }
}

// A lock that never goes: closing waits a while, then says what is lost instead of hiding it.
TEST_F(PrefsTest, AClosingStoreSaysHowManyLockedOutWritesAreLost) {
  HeldLock other(file());
  LogCapture log;
  {
    Prefs prefs(file());
    prefs.SetInt("coins", 4);
    prefs.SetInt("coins", 5);
    prefs.DeleteKey("name");
  }
  EXPECT_TRUE(log.HasContaining(LogLevel::Error, "Preference store: 2 changes could not be stored before closing"))
      << (log.lines().empty() ? "" : log.lines()[0].text);
}

// A value moved aside keeps its type and its value, on disk too.
TEST_F(PrefsTest, MoveKeyKeepsTheTypeAndTheValue) {
  {
    Prefs prefs(file());
    prefs.SetInt("record", 42);
    prefs.SetString("other", "x");
    EXPECT_EQ(prefs.TypeOf("record"), "int");
    EXPECT_EQ(prefs.TypeOf("other"), "string");
    EXPECT_EQ(prefs.TypeOf("absent"), "");
    prefs.MoveKey("record", "record.damaged");
    prefs.MoveKey("absent", "other");
    EXPECT_FALSE(prefs.HasKey("record"));
    EXPECT_EQ(prefs.GetString("other"), "x");
  }
  Prefs prefs(file());
  EXPECT_FALSE(prefs.HasKey("record"));
  EXPECT_EQ(prefs.TypeOf("record.damaged"), "int");
  EXPECT_EQ(prefs.GetInt("record.damaged"), 42);
}

// Rows another program wrote: binary data is held as it is, never read as text, and moves aside byte
// for byte with its row's kind; text with a zero byte inside reads whole.
TEST_F(PrefsTest, ValuesAnotherProgramStoredAreKeptByteForByte) {
  { Prefs made(file()); }  // the store's table
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO prefs VALUES ('blob', 2, X'00FF10'), ('int blob', 0, X'07'), "
                         "('text', 2, 'a' || char(0) || 'b'), ('empty blob', 2, X'');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  {
    Prefs prefs(file());
    EXPECT_EQ(prefs.TypeOf("blob"), "bytes");
    EXPECT_EQ(prefs.TypeOf("int blob"), "bytes");
    EXPECT_EQ(prefs.TypeOf("empty blob"), "bytes");
    EXPECT_EQ(prefs.GetString("blob", "none"), "none");
    EXPECT_EQ(prefs.GetInt("int blob", -1), -1);
    EXPECT_EQ(prefs.GetString("text"), std::string("a\0b", 3));
    std::vector<PrefsWrite> writes;
    prefs.on_write.Subscribe(this, [&](const PrefsWrite& w) { writes.push_back(w); });
    prefs.MoveKey("blob", "blob.damaged");
    prefs.MoveKey("int blob", "int blob.damaged");
    prefs.on_write.Unsubscribe(this);
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(writes[0].kind, PrefsWrite::Kind::Bytes);
    EXPECT_EQ(writes[0].value, engine::Json::binary({0x00, 0xff, 0x10}));
  }
  ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* read = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key, kind, typeof(value), hex(value) FROM prefs ORDER BY key;", -1, &read,
                               nullptr),
            SQLITE_OK);
  std::vector<std::string> rows;
  while (sqlite3_step(read) == SQLITE_ROW)
    rows.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(read, 0))) + " " +
                   std::to_string(sqlite3_column_int(read, 1)) + " " +
                   reinterpret_cast<const char*>(sqlite3_column_text(read, 2)) + " " +
                   reinterpret_cast<const char*>(sqlite3_column_text(read, 3)));
  sqlite3_finalize(read);
  sqlite3_close(db);
  EXPECT_EQ(rows, (std::vector<std::string>{"blob.damaged 2 blob 00FF10", "empty blob 2 blob ",
                                            "int blob.damaged 0 blob 07", "text 2 text 610062"}));
}

}  // namespace

// The spreadsheet import: tab-separated text to JSON (values that need escaping, short rows, repeated
// columns), and whole imports from a local server standing in for the spreadsheet service, with
// their cache files, a missing sheet and a service that is down.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/core/Engine.h"
#include "engine/platform/Settings.h"
#include "engine/platform/TempDir.h"
#include "framework/sheets/GoogleSheetConfigSO.h"
#include "framework/sheets/GoogleSheetHelper.h"
#include "support/FullDisk.h"
#include "support/LocalHttpServer.h"

using Framework::GoogleSheetHelper;
using Framework::SheetJson;

namespace {

// Checks the conversion of sheet text on its own, then whole imports over HTTP. The converter
// tests pass strings straight to GoogleSheetHelper and compare exact JSON or exact exception
// messages. In the import tests ItemsConfig asks the host named in the engine's settings, caches
// the received text, converts it, and ends with a JSON cache and a list of Item records. The
// fixture's handler answers with the member sheet, so a test assigns that string before it
// imports. Item's initialisers matter: a field whose cell is empty keeps them.
struct Item {
  int id = 0;
  std::string name = "unnamed";
  float price = 0;
  bool enabled = false;
};

// The JSON library finds this by argument-dependent lookup, so it must stay in the same namespace
// as Item. The converter writes cells as JSON strings, so ReadSheetValue has to turn "0.5" into a
// float and "TRUE" into a bool, and it leaves the field alone when the key is absent.
void from_json(const SheetJson& j, Item& item) {
  Framework::ReadSheetValue(j, "id", item.id);
  Framework::ReadSheetValue(j, "name", item.name);
  Framework::ReadSheetValue(j, "price", item.price);
  Framework::ReadSheetValue(j, "enabled", item.enabled);
}

// Binary mode keeps line breaks as they are on disk, so the comparison is byte for byte. A file
// that cannot be opened reads as an empty string.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GoogleSheetHelperTest, TabSeparatedTextBecomesAnArrayOfTextObjects) {
  struct Case {
    const char* what;
    std::string tsv;
    std::string json;
  };
  // Empty cells still count as cells. "id\n1\n" splits into "id", "1" and "", and that last line
  // has the one cell its one column needs, so it becomes {}. With two columns the same final break
  // makes a short row, which the failure test below covers.
  const Case cases[] = {
      {"an empty cell adds nothing", "id\tname\n1\tA\n2\t", R"([{"id":"1","name":"A"},{"id":"2"}])"},
      {"only a header", "id\tname", "[]"},
      {"an empty text", "", "[]"},
      {"an all-empty row", "id\tname\n\t", "[{}]"},
      {"cells past the last column", "id\n7\textra\tmore", R"([{"id":"7"}])"},
      {"one column and a final break", "id\n1\n", R"([{"id":"1"},{}])"},
      {"CR LF and lone CR breaks", "id\tname\r\n1\tA\r2\tB", R"([{"id":"1","name":"A"},{"id":"2","name":"B"}])"},
      {"a quote", "id\tname\n1\tsay \"hi\"", R"([{"id":"1","name":"say \"hi\""}])"},
      {"a backslash", "id\tname\n1\tC:\\stage\\", R"([{"id":"1","name":"C:\\stage\\"}])"},
      {"control characters", std::string("id\tname\n1\ta\x01z\x1f"), R"([{"id":"1","name":"a\u0001z\u001f"}])"},
      {"unicode", "id\tname\n1\tÜnïcødé 🎵", R"([{"id":"1","name":"Ünïcødé 🎵"}])"},
      {"a column name that needs escaping", "say \"id\"\n1", R"([{"say \"id\"":"1"}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string json = GoogleSheetHelper::ConvertTSVTextToJsonListObject(c.tsv);
    EXPECT_EQ(json, c.json);
    // The false argument makes the parser return a discarded value for bad JSON instead of
    // throwing, so a failure is reported under this case's trace and the loop goes on.
    EXPECT_FALSE(SheetJson::parse(json, nullptr, false).is_discarded()) << "valid JSON";
  }
}

TEST(GoogleSheetHelperTest, ValuesThatNeedEscapingSurviveTheRoundTrip) {
  // Holds a tab and line breaks, which in sheet text would split the cell, so the pairs go to
  // ConvertToJson directly.
  const std::string tricky = "line one\nline two\r\tend \\ \"quoted\" \b\f\x7f é";
  const std::string json = GoogleSheetHelper::ConvertToJson({{{"name", tricky}, {"id", "1"}}});
  const SheetJson parsed = SheetJson::parse(json);
  EXPECT_EQ(parsed[0]["name"], tricky);
  // "id" sorts before "name", so an object type that sorts its keys would fail here.
  EXPECT_EQ(parsed[0].begin().key(), "name") << "pairs stay in column order";
  EXPECT_EQ(GoogleSheetHelper::EscapeString("a\"b"), "a\\\"b");
  EXPECT_EQ(GoogleSheetHelper::WrapArray("[]"), "{\"Items\":[]}");
}

TEST(GoogleSheetHelperTest, RowsShorterThanTheHeaderAndRepeatedColumnsFailNamingTheLine) {
  struct Case {
    const char* what;
    std::string tsv;
    bool short_row;  // std::out_of_range, else std::invalid_argument
    std::string message;
  };
  const Case cases[] = {
      {"a short row", "id\tname\tprice\n1\tA\t2\n3\tB", true, "line 3 has 2 cells but the header has 3 columns"},
      {"a final line break", "id\tname\n1\tA\n", true,
       "line 3 has 1 cell but the header has 2 columns (an empty line; does the text end with a line break?)"},
      {"a line break inside a value", "id\tname\n1\tfirst\nsecond", true,
       "line 3 has 1 cell but the header has 2 columns"},
      {"two values under one name", "id\tname\tid\n1\tA\t2", false, "line 2 has two values for the column \"id\""},
      {"the second and third of one name", "id\tname\tid\tid\n\tA\t\t2\n\tB\t3\t4", false,
       "line 3 has two values for the column \"id\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      GoogleSheetHelper::ConvertTSVTextToJsonListObject(c.tsv);
      // Records the failure without throwing, so neither handler sees it and the remaining cases
      // still run.
      ADD_FAILURE() << "converted";
    } catch (const std::out_of_range& e) {
      EXPECT_TRUE(c.short_row);
      EXPECT_EQ(std::string(e.what()), c.message);
    } catch (const std::invalid_argument& e) {
      EXPECT_FALSE(c.short_row);
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // A repeated name with one empty cell is no conflict.
  EXPECT_EQ(GoogleSheetHelper::ConvertTSVTextToJsonListObject("id\tname\tid\n1\tA\t"), R"([{"id":"1","name":"A"}])");
}

class ItemsConfig : public Framework::Attributes::GoogleSheetConfigSO<Item> {
 public:
  int synced = 0;

 protected:
  // Counts before forwarding, because the rows are moved into the base class and must not be read
  // afterwards. A count that stays put shows that an import never got as far as handing over
  // records.
  void OnSynced(std::vector<Item> rows) override {
    ++synced;
    GoogleSheetConfigSO<Item>::OnSynced(std::move(rows));
  }
};

// A local server in the service's place, the host setting pointing at it.
class SheetImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.server().Get(R"(/spreadsheets/d/([^/]+)/export)",
                        [this](const httplib::Request& req, httplib::Response& res) {
                          // Logged before the id is checked, so refused requests are recorded too,
                          // in the form "sheet-1 gid=0 tsv".
                          requested.push_back(req.matches[1].str() + " gid=" + req.get_param_value("gid") + " " +
                                              req.get_param_value("format"));
                          if (req.matches[1] != "sheet-1") {
                            res.status = 404;
                            res.set_content("<html>Not found</html>", "text/html");
                            return;
                          }
                          res.set_content(sheet, "text/tab-separated-values");
                        });
    server.Start();
    engine.settings().Set(GoogleSheetHelper::kHostSetting, server.Url("/"));
    config._sheetId = "sheet-1";
    config._gridId = "0";
    config._tsvCachePath = (cache / "items.tsv").string();
    config._jsonCachePath = (cache / "items.json").string();
  }

  testutil::TempDir cache;
  testing_support::LocalHttpServer server;
  engine::Engine engine;
  // The second row leaves name empty on purpose, to show the default "unnamed" surviving an
  // import.
  std::string sheet = "id\tname\tprice\tenabled\n1\tDrum\t0.5\tTRUE\n2\t\t3\tFALSE";
  std::vector<std::string> requested;
  ItemsConfig config;
};

TEST_F(SheetImportTest, SyncDownloadsConvertsCachesAndStoresTheRecords) {
  config.Sync();
  ASSERT_EQ(requested, (std::vector<std::string>{"sheet-1 gid=0 tsv"}));
  ASSERT_EQ(config._datas.size(), 2u);
  EXPECT_EQ(config._datas[0].id, 1);
  EXPECT_EQ(config._datas[0].name, "Drum");
  EXPECT_FLOAT_EQ(config._datas[0].price, 0.5f);
  EXPECT_TRUE(config._datas[0].enabled);
  EXPECT_EQ(config._datas[1].name, "unnamed") << "an empty cell leaves the field's default";
  EXPECT_EQ(ReadAll(config._tsvCachePath), sheet);
  EXPECT_EQ(ReadAll(config._jsonCachePath), GoogleSheetHelper::ConvertTSVTextToJsonListObject(sheet));

  // At run time no cache is written, and the callback comes after the records are stored.
  std::filesystem::remove(config._jsonCachePath);
  sheet = "id\n9";
  size_t seen = 0;
  // Two records were stored before, so a size of 1 inside the callback means the new list has
  // already replaced the old one; appending would give 3.
  config.SyncRuntime([&] { seen = config._datas.size(); });
  EXPECT_EQ(seen, 1u);
  EXPECT_EQ(config._datas[0].id, 9);
  EXPECT_FALSE(std::filesystem::exists(config._jsonCachePath));
}

TEST_F(SheetImportTest, AFailedImportKeepsTheRecordsItHad) {
  config.Sync();
  ASSERT_EQ(config.synced, 1);
  // Copies the text now, since cases below overwrite sheet and need it to restore the member and
  // to check the cache.
  const std::string cached_json = ReadAll(config._jsonCachePath), cached_tsv = sheet;
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* message;  // a fragment
  };
  const Case cases[] = {
      {"a sheet that is not there", [&] { config._sheetId = "sheet-2"; }, "HTTP 404"},
      {"a service that is down",
       [&] {
         engine.settings().Set(GoogleSheetHelper::kHostSetting,
                               "http://127.0.0.1:" + std::to_string(testing_support::UnusedLocalPort()));
       },
       "could not be downloaded"},
      {"no host set", [&] { engine.settings().Set(GoogleSheetHelper::kHostSetting, ""); },
       "no spreadsheet host is set"},
      {"a host of another kind", [&] { engine.settings().Set(GoogleSheetHelper::kHostSetting, "file:///etc"); },
       "must start with https:// or http://"},
      {"an empty answer", [&] { sheet = ""; }, "the answer is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    try {
      config.Sync();
      ADD_FAILURE() << "imported";
    } catch (const Framework::SheetImportError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(config.synced, 1);
    EXPECT_EQ(config._datas.size(), 2u);
    EXPECT_EQ(ReadAll(config._tsvCachePath), cached_tsv) << "the caches are untouched";
    EXPECT_EQ(ReadAll(config._jsonCachePath), cached_json);
    // Undoes whatever the case arranged, so the next one fails only for its own reason.
    config._sheetId = "sheet-1";
    engine.settings().Set(GoogleSheetHelper::kHostSetting, server.Url("/"));
    sheet = cached_tsv;
  }

  // A disk that fills while the caches are written: each keeps what it had.
  sheet = cached_tsv + "\n3\tBass\t" + std::string(5000, '9') + "\tTRUE";
  {
    // The 5000 digits push the text well past this limit. A write that emptied the old file before
    // failing would show up in the cache checks that follow.
    testing_support::FileSizeLimit full(1000);
    EXPECT_THROW(config.Sync(), std::runtime_error);
  }
  EXPECT_EQ(ReadAll(config._tsvCachePath), cached_tsv);
  EXPECT_EQ(ReadAll(config._jsonCachePath), cached_json);
  EXPECT_EQ(config._datas.size(), 2u);

  // A sheet that does not convert: the text cache holds what came, the JSON and the records stay.
  sheet = "id\tname\n1";
  EXPECT_THROW(config.Sync(), std::out_of_range);
  EXPECT_EQ(ReadAll(config._tsvCachePath), sheet);
  EXPECT_EQ(ReadAll(config._jsonCachePath), cached_json);
  EXPECT_EQ(config._datas.size(), 2u);
}

TEST_F(SheetImportTest, IdentifiersStayInsideTheirPartOfTheAddress) {
  // Unescaped, the slash and question mark would end the id's path segment early, and the
  // ampersand would add a second format parameter ahead of the real one.
  EXPECT_EQ(GoogleSheetHelper::ExportUrl("a/b?c", "1&format=csv"),
            server.Url("/spreadsheets/d/a%2Fb%3Fc/export?gid=1%26format%3Dcsv&format=tsv"));
  EXPECT_EQ(GoogleSheetHelper::EditorUrl("sheet-1", "7"), server.Url("/spreadsheets/d/sheet-1/edit#gid=7"));
  config._sheetId = "../sheet-1";
  EXPECT_THROW(config.Sync(), Framework::SheetImportError);
  EXPECT_EQ(config.synced, 0);
}

TEST_F(SheetImportTest, AValueThatDoesNotFitItsFieldNamesTheColumn) {
  // The text converts to JSON without trouble, as "seven" is a valid string there; the error comes
  // only when the record's whole-number id is read.
  sheet = "id\tname\nseven\tDrum";
  try {
    config.Sync();
    ADD_FAILURE() << "imported";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()), "the column \"id\" holds \"seven\", not a whole number");
  }
}

}  // namespace

// Reading services.json: the shipped file, overrides, and one clear line per problem that names the
// file and the field without quoting a secret.
#include "services/ServicesSettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "engine/platform/Settings.h"
#include "engine/platform/TempDir.h"
#include "support/ServicesSettingsFile.h"

namespace {

using nlohmann::json;
using services::ReadServicesSettings;
using testing_support::ValidServicesSettings;
using testing_support::WriteServicesSettings;

// The empty Settings mean that no override can hide a fault in the shipped file. The errors are
// added one by one because valid() alone would not say which field is wrong.
TEST(ServicesSettingsTest, TheShippedFileIsValid) {
  services::ServicesSettingsRead read =
      ReadServicesSettings(MIXSTAGE_SOURCE_CONTENT "/services.json", engine::Settings{});
  EXPECT_TRUE(read.valid());
  for (const std::string& e : read.errors) ADD_FAILURE() << e;
  // 86 is the key length the reader insists on, as the short key case further down shows.
  EXPECT_EQ(read.settings.mediation.sdk_key.size(), 86u);
  EXPECT_EQ(read.settings.remote_config.address, "");
}

// An override is named "Services." plus the field's dotted path and carries its value as text, so
// "3.5" has to arrive as the number 3.5. A field without an override, such as the banner unit,
// keeps the file's value.
TEST(ServicesSettingsTest, OverridesReplaceFileValues) {
  testutil::TempDir dir;
  auto file = WriteServicesSettings(dir.path(), ValidServicesSettings());
  engine::Settings overrides;
  overrides.Set("Services.remote_config.address", "http://127.0.0.1:9/config");
  overrides.Set("Services.remote_config.timeout_seconds", "3.5");
  overrides.Set("Services.admanager.native_unit", "other/native");
  overrides.Set("DataManager.SaveType", "File");  // not ours: ignored here
  services::ServicesSettingsRead read = ReadServicesSettings(file, overrides);
  // The message looks at errors[0] only after checking for an empty list, since a read could be
  // invalid without having listed a reason.
  ASSERT_TRUE(read.valid()) << (read.errors.empty() ? "" : read.errors[0]);
  EXPECT_EQ(read.settings.remote_config.address, "http://127.0.0.1:9/config");
  EXPECT_EQ(read.settings.remote_config.timeout_seconds, 3.5);
  EXPECT_EQ(read.settings.admanager.native_unit, "other/native");
  EXPECT_EQ(read.settings.mediation.banner_unit, "2123456789abcdef");

  // The earlier overrides are still set and still good, so the one error can only come from this
  // misspelled name. Under the "Services." prefix an unknown name is an error, unlike the
  // DataManager one above.
  overrides.Set("Services.mediation.sdk_kee", "x");
  read = ReadServicesSettings(file, overrides);
  ASSERT_EQ(read.errors.size(), 1u);
  EXPECT_NE(read.errors[0].find("mediation.sdk_kee: unknown field"), std::string::npos);
}

// The run's overrides are refused by name before the start: every field the reader takes must pass,
// and nothing else.
TEST(ServicesSettingsTest, OverrideNamesAreTheFieldsOfTheFile) {
  json doc = ValidServicesSettings();
  // Both fields are set here so that the loop is certain to visit them, whatever the helper's
  // document holds. Their values do not matter: IsServicesField is given names alone.
  doc["remote_config"]["timeout_seconds"] = 5;
  doc["remote_config"]["max_bytes"] = 1024;
  for (auto& [key, value] : doc.items()) {
    // A top-level value such as store_page is a field under its own name; only objects are
    // sections whose members have to be joined to them with a dot.
    if (!value.is_object()) {
      EXPECT_TRUE(services::IsServicesField(key)) << key;
      continue;
    }
    EXPECT_FALSE(services::IsServicesField(key)) << "a section is no field: " << key;
    for (auto& [field, ignored] : value.items())
      EXPECT_TRUE(services::IsServicesField(key + "." + field)) << key << "." << field;
  }
  // Near misses: no name at all, an empty half on either side of the dot, a misspelling, a field
  // that belongs to another section, and a level too many below a real field.
  for (const char* name :
       {"", "mediation.", ".sdk_key", "mediation.sdk_kee", "admanager.sdk_key", "remote_config.address.x"})
    EXPECT_FALSE(services::IsServicesField(name)) << name;
}

TEST(ServicesSettingsTest, EachProblemNamesTheFileAndTheField) {
  // The damage is applied to a fresh valid document and must break one thing only, because the
  // loop insists on exactly one error.
  struct Case {
    std::string name;
    std::function<void(json&)> damage;
    std::string expected;  // in the one error line, after "<file>: "
  };
  // 12 letters and 10 digits make the 22 characters that the error reports. It has a name so that
  // the loop can search the error lines for it.
  const std::string short_key = "SECRETsecret1234567890";
  for (const Case& c : {
           Case{"unknown section", [](json& d) { d["mediaton"] = json::object(); }, "mediaton: unknown field"},
           Case{"unknown field", [](json& d) { d["admanager"]["native"] = "x"; }, "admanager.native: unknown field"},
           Case{"missing field", [](json& d) { d["mediation"].erase("rewarded_unit"); },
                "mediation.rewarded_unit: missing"},
           Case{"section not an object", [](json& d) { d["admanager"] = 3; }, "admanager: must be an object"},
           Case{"number for text", [](json& d) { d["store_page"] = 12; }, "store_page: must be text"},
           Case{"short key", [&](json& d) { d["mediation"]["sdk_key"] = short_key; },
                "mediation.sdk_key: must be 86 letters, digits, '-' or '_' (found 22 characters)"},
           Case{"key with a space", [](json& d) { d["mediation"]["sdk_key"] = std::string(85, 'a') + " "; },
                "mediation.sdk_key: must be 86"},
           Case{"upper-case unit", [](json& d) { d["mediation"]["mrec_unit"] = "0123456789ABCDEF"; },
                "mediation.mrec_unit: must be 16 lower-case hexadecimal digits"},
           Case{"unit with a space", [](json& d) { d["admanager"]["banner_unit"] = "a b"; },
                "admanager.banner_unit: must be printable text without spaces"},
           Case{"another protocol", [](json& d) { d["remote_config"]["address"] = "file:///etc/passwd"; },
                "remote_config.address: must be empty or an http:// or https:// address"},
           Case{"timeout out of range", [](json& d) { d["remote_config"]["timeout_seconds"] = 0; },
                "remote_config.timeout_seconds: must be a number from 0.1 to 120"},
           Case{"size as text", [](json& d) { d["remote_config"]["max_bytes"] = "lots"; },
                "remote_config.max_bytes: must be a number"},
           Case{"store page without scheme", [](json& d) { d["store_page"] = "details?id=x"; },
                "store_page: must be an address"},
       }) {
    // Names the case in any failure message, since all of them share the same checks.
    SCOPED_TRACE(c.name);
    testutil::TempDir dir;
    json doc = ValidServicesSettings();
    c.damage(doc);
    auto file = WriteServicesSettings(dir.path(), doc);
    services::ServicesSettingsRead read = ReadServicesSettings(file, engine::Settings{});
    EXPECT_FALSE(read.valid());
    ASSERT_EQ(read.errors.size(), 1u) << read.errors[0];
    // A prefix is enough here, so a case may stop early. The key with a space does: 85 letters and
    // a space make the right length of 86, so it is the character check that refuses it.
    EXPECT_TRUE(read.errors[0].starts_with(file.string() + ": " + c.expected)) << read.errors[0];
    EXPECT_EQ(read.errors[0].find(short_key), std::string::npos) << "a key is never quoted";
    // The fields that were good are still read.
    EXPECT_EQ(read.settings.admanager.app_open_unit, c.name == "section not an object" ? "" : "test/app_open");
  }
}

TEST(ServicesSettingsTest, AnUnreadableOrMalformedFileIsOneLine) {
  testutil::TempDir dir;
  struct Case {
    std::string text;
    std::string expected;  // the line after "<file>: "
  };
  // The three texts fail at different stages: JSON that breaks off, sound JSON whose root is an
  // array, and 100 open brackets against a limit of 64. The last is unfinished as well, so the
  // depth must be noticed before the end of the text is.
  for (const Case& c : {Case{"{\"mediation\": ", "not valid JSON: [json.exception.parse_error.101] parse error"},
                        Case{"[1]", "must be a JSON object"},
                        Case{std::string(100, '['), "not valid JSON: nested deeper than 64 levels"}}) {
    SCOPED_TRACE(c.text);
    // The unnamed stream closes at the end of this statement, so the text is in the file before it
    // is read. Opening it again for the next case empties the file first.
    std::ofstream(dir / "services.json") << c.text;
    services::ServicesSettingsRead read = ReadServicesSettings(dir / "services.json", engine::Settings{});
    // The file counts as found even though its content is useless; only the absent file at the end
    // of this test is not found.
    EXPECT_TRUE(read.found);
    ASSERT_EQ(read.errors.size(), 1u);
    EXPECT_TRUE(read.errors[0].starts_with((dir / "services.json").string() + ": " + c.expected)) << read.errors[0];
  }
  // Never waited on nor read whole: a FIFO, an endless or a huge file is refused by what it is.
  std::filesystem::remove(dir / "services.json");
  // The path has to be free, as mkfifo fails on an existing name. Nothing ever writes to this
  // FIFO, so a reader that opened it in the ordinary blocking way would hang the test.
  ASSERT_EQ(mkfifo((dir / "services.json").c_str(), 0644), 0);
  std::ofstream(dir / "huge.json") << "{}";
  // Stretches the two bytes to 1 GiB without writing them out, far over the 1 MiB limit.
  std::filesystem::resize_file(dir / "huge.json", size_t(1) << 30);
  const std::pair<std::filesystem::path, std::string> refused[] = {
      {dir / "services.json", "is a FIFO, not a regular file"},
      {"/dev/zero", "is a character device, not a regular file"},
      {dir / "huge.json", "is larger than 1 MiB"},
  };
  for (const auto& [file, why] : refused) {
    services::ServicesSettingsRead read = ReadServicesSettings(file, engine::Settings{});
    EXPECT_FALSE(read.valid());
    ASSERT_EQ(read.errors.size(), 1u);
    EXPECT_TRUE(read.errors[0].starts_with(file.string() + ": " + why)) << read.errors[0];
  }
  // An absent file gives the same single line form, but with found false, so a caller can tell it
  // from a file with bad content.
  services::ServicesSettingsRead missing = ReadServicesSettings(dir / "absent.json", engine::Settings{});
  EXPECT_FALSE(missing.found);
  EXPECT_FALSE(missing.valid());
  EXPECT_EQ(missing.errors, std::vector<std::string>{(dir / "absent.json").string() + ": cannot be read"});
}

// The "ads" section: the shipped networks are not the plain ones, every member is checked, and a run
// may change any of them or choose the plain networks outright.
TEST(ServicesSettingsTest, TheAdsSectionDescribesTheNetworksAndRunsMayChangeIt) {
  services::ServicesSettingsRead shipped =
      ReadServicesSettings(MIXSTAGE_SOURCE_CONTENT "/services.json", engine::Settings{});
  ASSERT_TRUE(shipped.valid());
  const services::AdsBehaviour& ads = shipped.settings.ads;
  // AppOpen is left out because the mediation network has no such format; its names are refused at
  // the end of this test.
  for (services::AdFormat f : {services::AdFormat::Interstitial, services::AdFormat::Rewarded,
                               services::AdFormat::Banner, services::AdFormat::Mrec}) {
    SCOPED_TRACE(std::string(services::AdFormatName(f)));
    EXPECT_LT(ads.mediation.Of(f).fill, 1);
    EXPECT_GT(ads.mediation.Of(f).load_jitter_seconds, 0);
  }
  EXPECT_GT(ads.mediation.Of(services::AdFormat::Interstitial).expire_seconds, 0);
  EXPECT_GT(ads.mediation.Of(services::AdFormat::Banner).refresh_seconds, 0);
  EXPECT_GT(ads.admanager.Of(services::AdFormat::AppOpen).display_fail_rate, 0);
  EXPECT_GT(ads.admanager.event_seconds, 0);
  EXPECT_EQ(ads.seed, 0u) << "each run draws from its own seed";
  EXPECT_FALSE(ads.device_pause);

  testutil::TempDir dir;
  json doc = ValidServicesSettings();
  // The values come in layers. "all" gives each mediation format a fill of 0.5, and the banner
  // entry adds only a refresh of 20. The run's override then takes the banner's fill to 0.25 and
  // leaves its refresh alone.
  doc["ads"] = {{"resume_seconds", 0.2},
                {"mediation", {{"all", {{"fill", 0.5}}}, {"banner", {{"refresh_seconds", 20}}}}}};
  const auto file = WriteServicesSettings(dir.path(), doc);
  engine::Settings overrides;
  overrides.Set("Services.ads.mediation.banner.fill", "0.25");
  overrides.Set("Services.ads.device_pause", "true");
  overrides.Set("Services.ads.seed", "7");
  services::ServicesSettingsRead read = ReadServicesSettings(file, overrides);
  ASSERT_TRUE(read.valid()) << (read.errors.empty() ? "" : read.errors[0]);
  EXPECT_EQ(read.settings.ads.mediation.Of(services::AdFormat::Interstitial).fill, 0.5);
  EXPECT_EQ(read.settings.ads.mediation.Of(services::AdFormat::Banner).fill, 0.25);
  EXPECT_EQ(read.settings.ads.mediation.Of(services::AdFormat::Banner).refresh_seconds, 20);
  EXPECT_EQ(read.settings.ads.resume_seconds, 0.2);
  EXPECT_TRUE(read.settings.ads.device_pause);
  EXPECT_EQ(read.settings.ads.seed, 7u);
  // The plain networks replace the file's, and the run's other changes still refine them.
  overrides.Set("Services.ads.networks", "plain");
  // The overrides set earlier are still present, and the order of the Set calls does not matter:
  // "plain" replaces the base first. So the interstitial fill goes from 0.5 to 1 and the banner
  // refresh from 20 to 0, while the banner fill stays at 0.25.
  read = ReadServicesSettings(file, overrides);
  ASSERT_TRUE(read.valid()) << (read.errors.empty() ? "" : read.errors[0]);
  EXPECT_EQ(read.settings.ads.mediation.Of(services::AdFormat::Interstitial).fill, 1);
  EXPECT_EQ(read.settings.ads.mediation.Of(services::AdFormat::Banner).fill, 0.25);
  EXPECT_EQ(read.settings.ads.mediation.Of(services::AdFormat::Banner).refresh_seconds, 0);
  EXPECT_EQ(read.settings.ads.resume_seconds, 0);
  // Names a run may set, and names it may not.
  for (const char* name :
       {"ads.networks", "ads.seed", "ads.device_pause", "ads.resume_seconds", "ads.mediation.event_seconds",
        "ads.mediation.all.fill", "ads.admanager.app_open.expire_seconds", "ads.mediation.mrec.refresh_seconds"})
    EXPECT_TRUE(services::IsServicesField(name)) << name;
  // Refused are the section names by themselves, formats that the network lacks, unknown members
  // and an unknown network.
  for (const char* name : {"ads", "ads.mediation", "ads.mediation.app_open.fill", "ads.admanager.banner.fill",
                           "ads.mediation.all.fail", "ads.mediation.interstitial.speed", "ads.other.all.fill"})
    EXPECT_FALSE(services::IsServicesField(name)) << name;
}

TEST(ServicesSettingsTest, EachBadAdsValueIsOneLineAndTheServicesAreOff) {
  // Each pair holds an "ads" section and part of the expected error. The JSON library takes a
  // braced list of pairs that begin with a string as an object, which is why even a single member
  // needs a second pair of braces.
  const std::vector<std::pair<json, std::string>> cases = {
      {{{"mediation", {{"banner", {{"fill", 1.5}}}}}}, "mediation.banner.fill takes a number from 0 to 1"},
      {{{"mediation", {{"interstitial", {{"load_jitter_seconds", -1}}}}}}, "load_jitter_seconds takes seconds"},
      {{{"admanager", {{"app_open", {{"expire_seconds", "soon"}}}}}}, "expire_seconds takes seconds"},
      {{{"admanager", {{"banner", {{"fill", 1}}}}}}, "the admanager network has no banner format"},
      {{{"mediation", {{"all", {{"display_fail_rate", 2}}}}}}, "display_fail_rate takes a number from 0 to 1"},
      {{{"mediation", {{"event_seconds", 1e9}}}}, "event_seconds takes seconds from 0 to 600"},
      {{{"device_pause", "yes"}}, "ads.device_pause takes true or false"},
      {{{"seed", -3}}, "ads.seed takes a whole number"},
      {{{"networks", "kind"}}, "ads.networks takes \"plain\""},
      {{{"speed", 2}}, "unknown member ads.speed"},
      {json::array(), "ads takes an object"},
  };
  testutil::TempDir dir;
  for (const auto& [ads, why] : cases) {
    SCOPED_TRACE(ads.dump());
    json doc = ValidServicesSettings();
    doc["ads"] = ads;
    services::ServicesSettingsRead read =
        ReadServicesSettings(WriteServicesSettings(dir.path(), doc), engine::Settings{});
    // One bad advertisement value makes the whole read invalid, not just its own section.
    EXPECT_FALSE(read.valid());
    ASSERT_EQ(read.errors.size(), 1u);
    // The file and section are searched for apart from the reason, so a case need not spell out
    // what stands between them.
    EXPECT_NE(read.errors[0].find("services.json: ads: "), std::string::npos) << read.errors[0];
    EXPECT_NE(read.errors[0].find(why), std::string::npos) << read.errors[0];
  }
}

// A value given on the command line is the setting's fault, not the file's, which was fine.
TEST(ServicesSettingsTest, AnOverridesBadValueIsBlamedOnTheSetting) {
  struct Case {
    const char* field;
    const char* value;
    const char* expected;  // the whole line
  };
  // Much the same faults as in the file cases above, now given by the run: the line begins with
  // the setting's name and no longer mentions the file. "short" has the 5 characters that its line
  // reports.
  for (const Case& c :
       {Case{"remote_config.timeout_seconds", "0",
             "--set Services.remote_config.timeout_seconds: must be a number from 0.1 to 120"},
        Case{"mediation.sdk_key", "short",
             "--set Services.mediation.sdk_key: must be 86 letters, digits, '-' or '_' (found 5 characters)"},
        Case{"store_page", "details?id=x",
             "--set Services.store_page: must be an address (scheme://...) without spaces"},
        Case{"remote_config.address", "file:///etc/passwd",
             "--set Services.remote_config.address: must be empty or an http:// or https:// address without spaces"}}) {
    SCOPED_TRACE(c.field);
    testutil::TempDir dir;
    auto file = WriteServicesSettings(dir.path(), ValidServicesSettings());
    engine::Settings overrides;
    overrides.Set(std::string("Services.") + c.field, c.value);
    services::ServicesSettingsRead read = ReadServicesSettings(file, overrides);
    // Comparing the whole list also proves that the sound file adds no error of its own.
    EXPECT_EQ(read.errors, std::vector<std::string>{c.expected});
  }
  // The file's own problems stay the file's, and a good override mends a field the file got wrong.
  testutil::TempDir dir;
  // Two faults in the file meet one good and one bad override. The good one replaces store_page,
  // so the file's bad address is not reported. The unit stays the file's error, and max_bytes, at
  // 1 below the minimum of 2, is the setting's. The file's line comes first.
  json doc = ValidServicesSettings();
  doc["admanager"]["banner_unit"] = "a b";
  doc["store_page"] = "details?id=x";
  auto file = WriteServicesSettings(dir.path(), doc);
  engine::Settings overrides;
  overrides.Set("Services.store_page", "https://example.com/app");
  overrides.Set("Services.remote_config.max_bytes", "1");
  services::ServicesSettingsRead read = ReadServicesSettings(file, overrides);
  EXPECT_EQ(read.errors, (std::vector<std::string>{
                             file.string() + ": admanager.banner_unit: must be printable text without spaces",
                             "--set Services.remote_config.max_bytes: must be a number from 2 to 1.67772e+07"}));
}

TEST(ServicesSettingsTest, MaskedSecretsShowOnlyTheirStart) {
  // At most four characters are shown, followed by the full length: "abcd" out of ten here. A text
  // of two has no more to give, so both of its letters stand before the dots.
  EXPECT_EQ(services::MaskSecret("abcdefghij"), "abcd... (10 characters)");
  EXPECT_EQ(services::MaskSecret("ab"), "ab... (2 characters)");
}

}  // namespace

// Designer overrides: parsing assignments and binding them onto the fields of matching components.
#include "engine/platform/Settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/platform/SettingsCheck.h"

namespace {

// The tables parse one assignment at a time into a fresh Settings, then read it back, bind it onto
// a component with ApplyTo, or check it against a class registry with CheckSettings. DataManager
// is the target: its Fields hands the visitor one member of each kind under the name that an
// override uses, and DumpFields turns the bound result into JSON for comparison. A class that
// nothing matches is passed over silently by ApplyTo but refused by CheckSettings, so the same
// kind of key has different outcomes in the two tables.
enum class SaveType { Prefs = 0, File = 1 };

class DataManager final : public engine::Component {
  MIXSTAGE_COMPONENT(DataManager, "Framework.DataManager")

 public:
  // The tests below rely on this default: a slots value of 7 after ApplyTo shows that the override
  // was not bound.
  int slots = 7;
  float volume = 1;
  bool verbose = false;
  std::string title = "MixStage";
  SaveType save = SaveType::Prefs;
  std::vector<int> levels;
  void Fields(engine::FieldVisitor& v) override {
    v.Field("slots", slots);
    v.Field("volume", volume);
    v.Field("verbose", verbose);
    v.Field("title", title);
    v.Field("save", save);
    v.Field("levels", levels);
  }
};

TEST(SettingsTest, ParseAcceptsKeyEqualsValueOnly) {
  struct Case {
    const char* text;
    bool ok;
    const char* key;
    const char* value;
  };
  // The first '=' splits key from value, so "A.b=x=y" yields "x=y". Spaces are kept on both sides,
  // which makes "A.b " with its trailing space the key. An empty value is accepted; an empty key
  // or a missing '=' is refused and stores nothing.
  const Case cases[] = {
      {"A.b=1", true, "A.b", "1"},
      {"A.b=", true, "A.b", ""},
      {"A.b=x=y", true, "A.b", "x=y"},
      {"A.b = spaced", true, "A.b ", " spaced"},
      {"=1", false, "", ""},
      {"nothing", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    engine::Settings s;
    EXPECT_EQ(s.Parse(c.text), c.ok);
    EXPECT_EQ(s.values().size(), c.ok ? 1u : 0u);
    if (c.ok) EXPECT_EQ(s.Get(c.key, "unset"), c.value);
  }
  engine::Settings s;
  s.Parse("K.a=1");
  s.Parse("K.a=2");
  EXPECT_EQ(s.Get("K.a"), "2") << "a later assignment wins";
  EXPECT_EQ(s.Get("K.b", "fallback"), "fallback");
  EXPECT_FALSE(s.Has("K.b"));
}

TEST(SettingsTest, ApplyToBindsMatchingFields) {
  struct Case {
    const char* assignment;
    const char* field;
    engine::Json expected;
  };
  // A key may use the full class name or just its last part, but not a fragment: "Manager.slots"
  // leaves slots at 7. The text field takes 123 and true as written, while the quotes around a
  // quoted value are dropped.
  const Case cases[] = {
      {"Framework.DataManager.slots=9", "slots", 9},
      {"DataManager.slots=3", "slots", 3},
      {"DataManager.volume=0.5", "volume", 0.5},
      {"DataManager.verbose=true", "verbose", true},
      {"DataManager.title=Night Mix", "title", "Night Mix"},
      {"DataManager.title=123", "title", "123"},
      {"DataManager.title=true", "title", "true"},
      {"DataManager.title=\"quoted\"", "title", "quoted"},
      {"DataManager.save=1", "save", 1},
      {"DataManager.levels=[1,2,3]", "levels", engine::Json::array({1, 2, 3})},
      {"Other.slots=1", "slots", 7},
      {"Manager.slots=1", "slots", 7},
      {"slots=1", "slots", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assignment);
    engine::Settings s;
    ASSERT_TRUE(s.Parse(c.assignment));
    DataManager m;
    EXPECT_EQ(s.ApplyTo(m), std::vector<std::string>{});
    EXPECT_EQ(engine::DumpFields(m)[c.field], c.expected);
  }
}

TEST(SettingsTest, ApplyToReportsWhatCannotBeBound) {
  struct Case {
    const char* assignment;
    const char* error_start;
  };
  const Case cases[] = {
      {"DataManager.slots=many", "Framework.DataManager.slots: "},
      {"DataManager.verbose=maybe", "Framework.DataManager.verbose: "},
      {"DataManager.levels=[1,\"x\"]", "Framework.DataManager.levels: "},
      {"DataManager.slotz=3", "Framework.DataManager.slotz: no such field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assignment);
    engine::Settings s;
    ASSERT_TRUE(s.Parse(c.assignment));
    DataManager m;
    auto errors = s.ApplyTo(m);
    ASSERT_EQ(errors.size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this tests the prefix
    // and leaves the rest of the wording free. The prefix carries the full class name although the
    // assignment used the short one.
    EXPECT_EQ(errors[0].rfind(c.error_start, 0), 0u) << errors[0];
    EXPECT_EQ(m.slots, 7);
  }
  // One bad override leaves the others bound.
  engine::Settings s;
  s.Parse("DataManager.slots=oops");
  s.Parse("DataManager.volume=0.25");
  DataManager m;
  EXPECT_EQ(s.ApplyTo(m).size(), 1u);
  EXPECT_FLOAT_EQ(m.volume, 0.25f);
}

}  // namespace

namespace {

// Overrides are checked against the program's classes and plain settings before anything runs: a
// mistyped key or a value that does not fit its field is refused, never ignored.
TEST(SettingsCheckTest, EveryOverrideMustNameAFieldOrAPlainSettingAndFitIt) {
  engine::ComponentRegistry classes;
  classes.Add<DataManager>();
  // A check returns the reason for refusal, or an empty string to accept. A null check lets even
  // the empty value of "Render.font=" through.
  const engine::PlainSettings plain = {
      {"Content.Folder", [](std::string_view v) { return v.empty() ? std::string("needs a value") : ""; }},
      {"Render.font", nullptr},
  };
  struct Case {
    const char* assignment;
    const char* refusal;  // "" when accepted
  };
  const Case cases[] = {
      {"Framework.DataManager.slots=5", ""},
      {"DataManager.title=123", ""},  // a number read as text for a text field
      {"DataManager.save=1", ""},
      {"Content.Folder=/somewhere", ""},
      {"Render.font=", ""},
      {"Content.Folder=", "Content.Folder: needs a value"},
      {"DataManager.slots=many", "Framework.DataManager.slots: "},
      {"DataManager.verbose=3", "Framework.DataManager.verbose: "},
      {"DataManager.slot=5", "Framework.DataManager.slot: no such field"},
      {"Content.Foldr=/x",
       "Content.Foldr: no such setting (no class is named Content; the program's own settings are Content.Folder, "
       "Render.font)"},
      {"Foo.bar=1", "Foo.bar: no such setting (no class is named Foo"},
      {"Nodot=1", "Nodot: not a setting (a setting is Class.field)"},
      {"DataManager.=1", "DataManager.: not a setting"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assignment);
    engine::Settings settings;
    ASSERT_TRUE(settings.Parse(c.assignment));
    std::vector<std::string> refused = engine::CheckSettings(settings, classes, plain);
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    if (*c.refusal == 0) {
      EXPECT_TRUE(refused.empty()) << refused.front();
      continue;
    }
    ASSERT_EQ(refused.size(), 1u);
    // substr stops at the end of a message shorter than the expected prefix, so that case fails
    // the comparison instead of throwing.
    EXPECT_EQ(refused[0].substr(0, std::string_view(c.refusal).size()), c.refusal) << refused[0];
  }
}

}  // namespace

// The data folder: override, then $MIXSTAGE_DATA_DIR, then XDG, then the home folder.
#include "engine/platform/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/TempDir.h"

namespace {

// Sets the variables Paths reads for one test and puts the old values back afterwards.
class PathsTest : public ::testing::Test {
 protected:
  PathsTest() {
    engine::Log::SetPrintToStderr(false);
    for (const char* name : kNames) {
      const char* v = std::getenv(name);
      // An unset variable is kept apart from one set to an empty string, so each can be put back
      // exactly. The text is copied because later changes to the environment may invalidate the
      // pointer.
      saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  ~PathsTest() override {
    // Relies on saved_ having been filled in the order of kNames.
    for (size_t i = 0; i < std::size(kNames); ++i) Set(kNames[i], saved_[i]);
  }
  static void Set(const char* name, const std::optional<std::string>& value) {
    // The 1 makes setenv replace a value that is already there.
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }

  static constexpr const char* kNames[] = {"MIXSTAGE_DATA_DIR", "XDG_DATA_HOME", "HOME"};
  std::vector<std::optional<std::string>> saved_;
  testutil::TempDir dir;
};

TEST_F(PathsTest, PicksTheFirstSourceThatIsSet) {
  using Opt = std::optional<std::string>;
  struct Case {
    const char* name;
    std::string override_dir;
    // No value means the variable is unset, an empty string that it is set but empty.
    Opt env, xdg, home;
    std::string expected;
  };
  const Case cases[] = {
      {"override wins", "/o", "/env", "/xdg", "/home/u", "/o"},
      {"environment next", "", "/env", "/xdg", "/home/u", "/env"},
      {"empty environment is unset", "", "", "/xdg", "/home/u", "/xdg/mixstage"},
      {"xdg data home", "", std::nullopt, "/xdg", "/home/u", "/xdg/mixstage"},
      {"home", "", std::nullopt, std::nullopt, "/home/u", "/home/u/.local/share/mixstage"},
      {"empty xdg falls to home", "", std::nullopt, "", "/home/u", "/home/u/.local/share/mixstage"},
  };
  // Every place is inside the test folder, since persistent_data() creates it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Unset and empty values pass through unchanged; with the folder put in front, an empty one
    // would become a real path and the fallback cases would test nothing.
    auto in_tmp = [&](const Opt& v) -> Opt { return v ? Opt(v->empty() ? "" : (dir.path().string() + *v)) : v; };
    Set("MIXSTAGE_DATA_DIR", in_tmp(c.env));
    Set("XDG_DATA_HOME", in_tmp(c.xdg));
    Set("HOME", in_tmp(c.home));
    std::string override_dir = c.override_dir.empty() ? "" : dir.path().string() + c.override_dir;
    engine::Paths paths(override_dir);
    // Override and environment are used as they stand, while the XDG and home places get a
    // mixstage folder added.
    EXPECT_EQ(paths.persistent_data(), dir.path().string() + c.expected);
    EXPECT_TRUE(std::filesystem::is_directory(paths.persistent_data()));
  }
}

TEST_F(PathsTest, AFileInThePlaceOfTheFolderIsAnError) {
  std::ofstream(dir / "taken") << "not a folder";
  engine::LogCapture log;
  engine::Paths paths((dir / "taken").string());
  // The path is still returned although no folder can be made there.
  EXPECT_EQ(paths.persistent_data(), dir / "taken");
  EXPECT_TRUE(log.HasContaining(engine::LogLevel::Error, "Cannot create the data folder"));
  paths.persistent_data();
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1) << "reported once, not on every use";
}

}  // namespace

// Every test program runs in a temporary folder of its own (TMPDIR and TEST_TMPDIR point into it, so
// std::filesystem::temp_directory_path, mkdtemp and ::testing::TempDir all land there, as do the
// programs a test starts). Whatever is still in it when the program's tests are over was left
// behind by a test: the program fails naming it, and the folder goes. Linked into every test program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class TemporaryFolderCheck : public ::testing::Environment {
 public:
  void SetUp() override {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "mixstage-tests-XXXXXX").string();
    if (ec || !::mkdtemp(pattern.data())) {
      ADD_FAILURE() << "cannot make the test program's temporary folder " << pattern;
      return;
    }
    folder_ = pattern;
    ::setenv("TMPDIR", folder_.c_str(), 1);
    ::setenv("TEST_TMPDIR", (folder_.string() + "/").c_str(), 1);
  }

  void TearDown() override {
    if (folder_.empty()) return;
    std::error_code ec;
    std::string left;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec))
      left += (left.empty() ? "" : ", ") + entry.path().filename().string();
    if (!left.empty()) ADD_FAILURE() << "the tests left behind in the temporary folder: " << left;
    std::filesystem::remove_all(folder_, ec);
  }

 private:
  std::filesystem::path folder_;
};

// Registered before main runs, as GoogleTest allows; it owns the environment from here.
[[maybe_unused]] ::testing::Environment* const kCheck = ::testing::AddGlobalTestEnvironment(new TemporaryFolderCheck);

}  // namespace

// A save-system test fixture: each "run" is a fresh engine on the same temporary data folder, with a
// scene holding the data manager and the user and level record holders, as the game's scene does.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "game/data/DataManager.h"
#include "game/data/LevelData.h"
#include "game/data/SaveSystemHooks.h"
#include "game/data/UserData.h"

namespace save_testing {

inline constexpr const char* kDeviceId = "device-0123456789";

// A fresh, empty folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("mixstage-save-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The JSON text XOR the key's bytes, written out independently of the game's scramble.
inline std::vector<uint8_t> XorBytes(std::string_view text, std::string_view key) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < text.size(); ++i) out.push_back(uint8_t(text[i]) ^ uint8_t(key[i % key.size()]));
  return out;
}

// What a run puts in its scene.
struct RunOptions {
  ESaveType save_type = ESaveType::Preferences;
  std::string device_id = kDeviceId;
  bool with_level = true;
  std::vector<std::string> settings;                  // "DataManager.SaveType=File"
  std::function<void(engine::Engine&)> before_scene;  // runs on the new engine before the scene loads
};

class SaveTest : public ::testing::Test {
 protected:
  TempFolder folder;
  std::unique_ptr<engine::LogCapture> log;
  std::unique_ptr<engine::Engine> engine;
  DataManager* manager = nullptr;
  UserData* user = nullptr;
  LevelData* level = nullptr;
  std::chrono::system_clock::time_point fixed_now = std::chrono::system_clock::from_time_t(1767366245);

  void SetUp() override { engine::Log::SetPrintToStderr(false); }
  void TearDown() override { Stop(); }

  // Starts a run with the default options and this back-end.
  void Start(ESaveType save_type) {
    RunOptions options;
    options.save_type = save_type;
    Start(std::move(options));
  }

  // Starts a run: the scene is built, then activated, so the data manager starts up (loads or creates
  // every record) during activation, exactly as in the game.
  void Start(RunOptions options = {}) {
    Stop();
    log = std::make_unique<engine::LogCapture>();
    engine = std::make_unique<engine::Engine>(engine::EngineConfig{folder.path().string(), options.device_id});
    if (options.device_id.empty()) engine->device().set_unique_identifier("");
    SaveSystemHooks::Of(*engine).clock = [this] { return fixed_now; };
    for (auto& s : options.settings) engine->settings().Parse(s);
    if (options.before_scene) options.before_scene(*engine);
    engine->scenes().Register("Save", [this, options](engine::Scene& scene) {
      engine::Node* root = scene.CreateRoot("Managers");
      manager = root->AddComponent<DataManager>();
      manager->SaveType = options.save_type;
      user = root->AddChild("UserData")->AddComponent<UserData>();
      manager->GameDatasList.emplace_back(user);
      if (options.with_level) {
        level = root->AddChild("LevelData")->AddComponent<LevelData>();
        manager->GameDatasList.emplace_back(level);
      }
    });
    engine->scenes().LoadScene("Save");
  }

  // Ends a run without any pause or quit handling, as a killed process would.
  void Stop() {
    manager = nullptr;
    user = nullptr;
    level = nullptr;
    engine.reset();
    log.reset();
  }

  // The user record as stored right now, read by the manager of the current run.
  std::optional<UserSaveData> Stored() { return manager->LoadData<UserSaveData>("UserData"); }

  std::filesystem::path SaveFolder() const { return folder.path() / "Save"; }
  std::filesystem::path RecordFile(const std::string& key) const { return SaveFolder() / (key + ".txt"); }
  std::filesystem::path PrefsFile() const { return folder.path() / "prefs.sqlite"; }

  // A value of the preference store on disk, read by a store of its own once the running engine's
  // writes have landed.
  std::string StoredPreference(const std::string& key) const { return OnDisk().GetString(key); }
  bool PreferenceStored(const std::string& key) const { return OnDisk().HasKey(key); }
  engine::Prefs OnDisk() const {
    if (engine) engine->prefs().Flush(std::chrono::seconds(30));
    return engine::Prefs(PrefsFile());
  }
};

}  // namespace save_testing

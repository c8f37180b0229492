// What the save crash test and its child share: one engine with the data manager and a user record
// on a data folder, and how the parent tells the child where to save.
#pragma once

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "game/data/DataManager.h"
#include "game/data/UserData.h"

namespace save_testing {

// The child's arguments: DATA_FOLDER SAVE_TYPE_NUMBER READY_FD. It writes "R" to READY_FD after this
// many saves.
inline constexpr int kSavesBeforeReady = 20;
inline constexpr const char* kCrashDeviceId = "device-0123456789";

struct SaveRun {
  engine::Engine engine;
  DataManager* manager = nullptr;
  UserData* user = nullptr;

  SaveRun(const std::filesystem::path& folder, ESaveType type)
      : engine(engine::EngineConfig{folder.string(), kCrashDeviceId}) {
    engine.scenes().Register("Save", [this, type](engine::Scene& scene) {
      engine::Node* root = scene.CreateRoot("Managers");
      manager = root->AddComponent<DataManager>();
      manager->SaveType = type;
      user = root->AddComponent<UserData>();
      manager->GameDatasList.emplace_back(user);
    });
    engine.scenes().LoadScene("Save");
  }
};

}  // namespace save_testing

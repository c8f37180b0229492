// Base of every persisted record holder: a scene component registered with the data manager, which
// loads, creates, migrates and saves its record through these operations.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Task.h"

// The ten operations of a record holder.
class IGameData {
 public:
  virtual ~IGameData() = default;
  virtual void Initiate() = 0;
  virtual void NewData() = 0;
  virtual void UpdateData() = 0;
  virtual void Delete() = 0;
  virtual void SaveData() = 0;
  virtual void LoadData() = 0;
  virtual bool HasData() = 0;
  virtual bool HasUpdateData() = 0;
  virtual engine::Task ProcessData() = 0;
  virtual std::string GetName() = 0;
};

class GameData : public engine::Component, public IGameData {
 public:
  // Called once per start-up after the record is loaded or created; does nothing by default.
  void Initiate() override {}
  // Creates the default record and saves it; does nothing by default.
  void NewData() override {}
  // Migrates an old record; does nothing by default.
  void UpdateData() override {}
  void Delete() override {}
  // Stores the record; does nothing by default.
  void SaveData() override {}
  // Loads the record; does nothing by default.
  void LoadData() override {}
  // Whether a record is stored under GetName(), asked of the data manager.
  bool HasData() override;
  bool HasUpdateData() override { return false; }
  // A frame task that waits one frame and ends.
  engine::Task ProcessData() override;
  // The record key: the holder's type name ("UserData").
  std::string GetName() override { return std::string(TypeName()); }
};

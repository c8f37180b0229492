// The record holder base's two operations that need the data manager or the frame loop.
#include "game/data/GameData.h"

#include "game/data/DataManager.h"

bool GameData::HasData() { return DataManager::Instance()->HasData(GetName()); }

engine::Task GameData::ProcessData() { co_await engine::NextFrame(); }

// A level template: a scene element the level catalogue hands out. The game has no per-level logic.
#pragma once

#include "engine/core/Component.h"

class Level : public engine::Component {
  MIXSTAGE_COMPONENT(Level, "Level")

 public:
  // Prepares the level; does nothing.
  virtual void OnInit() {}
  // Tears the level down; does nothing.
  virtual void Clear() {}
};

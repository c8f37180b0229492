// Managers with no members of their own; they exist so scenes and code can name them.
#pragma once

#include "framework/MonoSingleton.h"

class GameController : public MonoSingleton<GameController> {
  MIXSTAGE_COMPONENT(GameController, "GameController")
};

class FlashManager : public MonoSingleton<FlashManager> {
  MIXSTAGE_COMPONENT(FlashManager, "FlashManager")
};

namespace Framework {

class Invoker : public MonoSingleton<Invoker> {
  MIXSTAGE_COMPONENT(Invoker, "Framework.Invoker")
};

}  // namespace Framework

// Every component class of the engine and the game, by design name: what a setting override such as
// "DataManager.SaveType=File" may name. A new component class is added here.
#pragma once

#include "engine/core/ComponentTypes.h"

namespace mixstage {

engine::ComponentTypes GameComponentTypes();

}  // namespace mixstage

// The game's component classes by design name, for the scene and template files in content/.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace mixstage {

// Registers every game class a scene file may name, and the engine's own.
void RegisterGameClasses(engine::ComponentRegistry& classes);

}  // namespace mixstage

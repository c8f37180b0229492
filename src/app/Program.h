// The game program shared by the window and the simulator: registers the scenes and opens the first.
#pragma once

namespace engine {
class Engine;
}

namespace mixstage {

// Registers the program's scenes with the engine and loads the start scene.
void StartProgram(engine::Engine& engine);

}  // namespace mixstage

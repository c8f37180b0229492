#include "app/Program.h"

#include "engine/core/Engine.h"

namespace mixstage {

void StartProgram(engine::Engine& engine) {
  // Until the game's scenes exist the program runs one empty scene.
  engine.scenes().Register("Empty", [](engine::Scene&) {});
  engine.scenes().LoadScene("Empty");
}

}  // namespace mixstage

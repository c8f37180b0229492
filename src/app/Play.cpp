// The desktop program: for now the engine with an empty scene, headless.
#include <cstdio>

#include "app/Commands.h"
#include "app/Program.h"
#include "engine/core/Engine.h"

namespace mixstage {

int RunPlay(const PlayOptions& options) {
  engine::Engine engine({options.data_dir, options.device_id});
  StartProgram(engine);
  std::printf("MixStage: no window yet; running an empty scene headless for one second.\n");
  engine.StepSimFrames(60);
  engine.app().NotifyQuit();
  return 0;
}

}  // namespace mixstage

/*
 * Awake hands the node to the scene manager, while Start writes engine-wide frame settings.
 */
#include "game/app/SceneComponents.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"

void DDOL::Awake() { engine().scenes().KeepAcrossLoads(node()); }

void LitmitFps::Start() {
  engine().app().sync_intervals = 0;
  engine().app().target_frame_rate = targetFrameRate;
}

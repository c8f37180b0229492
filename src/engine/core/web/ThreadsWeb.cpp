// The browser build starts no threads (see src/app/web/README.md).
#include "engine/core/Threads.h"

namespace engine {

bool ThreadsAvailable() { return false; }

}  // namespace engine

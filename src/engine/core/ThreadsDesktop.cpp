/*
 * Answers yes unconditionally, so WorkerPool may start threads here.
 */
#include "engine/core/Threads.h"

namespace engine {

bool ThreadsAvailable() { return true; }

}  // namespace engine

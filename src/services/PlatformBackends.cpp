// The desktop program, the simulator and the browser all run the stand-ins; a platform with its own
// bindings builds its own form of this file.
#include "services/ServiceBackends.h"
#include "services/StandInServices.h"

namespace services {

std::unique_ptr<ServiceBackends> MakePlatformBackends(ServiceHub& hub) {
  return std::make_unique<StandInServices>(hub);
}

}  // namespace services

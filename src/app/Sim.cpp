#include <cstdio>

#include "app/Commands.h"

namespace mixstage {

int RunSim(const SimOptions& options) {
  std::fprintf(stderr, "sim: not built yet\n");
  return 2;
}

}  // namespace mixstage

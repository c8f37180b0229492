// The child of the save crash test: changes a record of varying length and saves it, forever, until
// its parent kills it. The list always holds either nothing or one Theme1 entry with the sounds 1..k,
// so any torn or mixed record is detectable.
//   save_crash_child DATA_FOLDER SAVE_TYPE_NUMBER READY_FD
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "game/data/SaveCrashRun.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: save_crash_child DATA_FOLDER SAVE_TYPE_NUMBER READY_FD\n");
    return 2;
  }
  const int type = std::atoi(argv[2]);
  const int ready_fd = std::atoi(argv[3]);
  engine::Log::SetPrintToStderr(false);
  save_testing::SaveRun run(argv[1], static_cast<ESaveType>(type));
  for (long i = 1;; ++i) {
    const int n = int(i % 120);
    if (n == 0) run.user->NewData();
    else run.user->UnlockSoundItem(n, ThemeEnum::Theme1);
    if (i == save_testing::kSavesBeforeReady) (void)!::write(ready_fd, "R", 1);
  }
}

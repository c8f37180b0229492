/*
 * Hands an address to the desktop's opener as a child process and blocks until that exits; only
 * exit status 0 counts as success.
 */
#include "framework/sheets/GoogleSheetConfigSO.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace Framework::Attributes {

bool OpenInBrowser(const std::string& url) {
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace Framework::Attributes

// The program cannot start (missing content, a broken catalogue or scene file); the message lists
// every problem.
#pragma once

#include <stdexcept>

namespace mixstage {

class ProgramError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace mixstage

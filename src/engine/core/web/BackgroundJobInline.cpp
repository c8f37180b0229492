// The single-threaded form of a background job, for the browser build (which has no threads: see
// src/app/web/README.md). The work runs to its end where the job is made, on the frame loop's thread;
// the frame that starts it takes that long, and the job reads as done from then on. Errors are kept
// for Wait, as the threaded form keeps them.
#include <algorithm>
#include <utility>

#include "engine/core/BackgroundJob.h"

namespace engine {

BackgroundJob::BackgroundJob(std::function<void(BackgroundJob&)> work) {
  try {
    work(*this);
  } catch (...) {
    error_ = std::current_exception();
  }
  fraction_ = 1;
  done_ = true;
}

BackgroundJob::~BackgroundJob() = default;

void BackgroundJob::Report(float fraction) { fraction_ = std::clamp(fraction, 0.0f, 1.0f); }

void BackgroundJob::Wait() {
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

}  // namespace engine

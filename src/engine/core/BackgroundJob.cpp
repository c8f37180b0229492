#include "engine/core/BackgroundJob.h"

#include <algorithm>
#include <utility>

namespace engine {

BackgroundJob::BackgroundJob(std::function<void(BackgroundJob&)> work) {
  thread_ = std::thread([this, work = std::move(work)] {
    // An escaping error would end the program from a thread nobody watches; it is kept for Wait.
    try {
      work(*this);
    } catch (...) {
      error_ = std::current_exception();
    }
    fraction_ = 1;
    done_ = true;
  });
}

BackgroundJob::~BackgroundJob() {
  if (thread_.joinable()) thread_.join();
}

void BackgroundJob::Report(float fraction) { fraction_ = std::clamp(fraction, 0.0f, 1.0f); }

void BackgroundJob::Wait() {
  if (thread_.joinable()) thread_.join();
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

}  // namespace engine

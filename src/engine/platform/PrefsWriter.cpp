// The writer thread takes the whole queue as one batch and commits it in one transaction; a batch that
// cannot be committed goes back in front of the changes queued meanwhile, which win over it per key.
#include "engine/platform/PrefsWriter.h"

#include <utility>

#include "engine/platform/PrefsCoalesce.h"

namespace engine {
namespace {

// Between attempts: a lock held by another process is asked for again soon, a failing disk less often.
constexpr auto kRetryLocked = std::chrono::milliseconds(5);
constexpr auto kRetryFailing = std::chrono::milliseconds(500);

}  // namespace

PrefsWriter::PrefsWriter(std::unique_ptr<PrefsFile> file) : file_(std::move(file)) {
  thread_ = std::thread([this] { Run(); });
}

PrefsWriter::~PrefsWriter() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void PrefsWriter::Queue(PrefsChange change) {
  {
    std::lock_guard lock(mutex_);
    Coalesce(queue_, std::move(change));
    ++queued_count_;
  }
  wake_.notify_one();
}

bool PrefsWriter::WaitCommitted(std::chrono::steady_clock::duration limit) {
  std::unique_lock lock(mutex_);
  const uint64_t target = queued_count_;
  return committed_.wait_for(lock, limit, [&] { return committed_count_ >= target; });
}

bool PrefsWriter::stalled() const {
  std::lock_guard lock(mutex_);
  return stalled_;
}

size_t PrefsWriter::pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size() + in_flight_;
}

std::vector<std::string> PrefsWriter::TakeReports() {
  std::lock_guard lock(mutex_);
  return std::exchange(reports_, {});
}

void PrefsWriter::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    if (stop_) return;
    std::vector<PrefsChange> batch = std::exchange(queue_, {});
    const uint64_t through = queued_count_;
    in_flight_ = batch.size();
    lock.unlock();
    std::string error;
    const PrefsFile::Result result = file_->Commit(batch, error);
    lock.lock();
    in_flight_ = 0;
    if (result == PrefsFile::Result::Done) {
      committed_count_ = through;
      stalled_ = failing_ = false;
      committed_.notify_all();
      continue;
    }
    for (PrefsChange& change : queue_) Coalesce(batch, std::move(change));
    queue_ = std::move(batch);
    stalled_ = true;
    if (result == PrefsFile::Result::Failed && !failing_)
      reports_.push_back("Preference store: cannot write (" + error + "); changes are kept in memory and retried");
    failing_ = result == PrefsFile::Result::Failed;
    committed_.notify_all();
    wake_.wait_for(lock, failing_ ? kRetryFailing : kRetryLocked, [&] { return stop_; });
  }
}

}  // namespace engine

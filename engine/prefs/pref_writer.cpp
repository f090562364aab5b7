#include "engine/prefs/pref_writer.h"

#include <exception>
#include <utility>

#include "engine/prefs/pref_format.h"

namespace eng {

PrefWriter::PrefWriter() : thread_([this] { Run(); }) {}

PrefWriter::~PrefWriter() {
  // A handed-over job still runs: the game may be quitting right after a change.
  WaitIdle();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

bool PrefWriter::Start(std::filesystem::path file, PrefMap snapshot, uint64_t serial) {
  {
    std::lock_guard lock(mutex_);
    if (job_ || writing_ || outcome_) return false;
    job_ = Job{std::move(file), std::move(snapshot), serial};
    ++started_;
  }
  wake_.notify_one();
  return true;
}

std::optional<PrefWriteOutcome> PrefWriter::TakeOutcome() {
  std::lock_guard lock(mutex_);
  std::optional<PrefWriteOutcome> out = std::move(outcome_);
  outcome_.reset();
  return out;
}

void PrefWriter::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !job_ && !writing_; });
}

bool PrefWriter::busy() const {
  std::lock_guard lock(mutex_);
  return job_ || writing_ || outcome_;
}

uint64_t PrefWriter::started() const {
  std::lock_guard lock(mutex_);
  return started_;
}

void PrefWriter::SetBeforeWriteForTest(std::function<void()> hook) {
  std::lock_guard lock(mutex_);
  beforeWrite_ = std::move(hook);
}

void PrefWriter::Run() {
  for (;;) {
    Job job;
    std::function<void()> hook;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return job_.has_value() || stopping_; });
      if (!job_) return;
      job = std::move(*job_);
      job_.reset();
      writing_ = true;
      hook = beforeWrite_;
    }
    if (hook) hook();
    PrefWriteOutcome out;
    out.serial = job.serial;
    try {
      out.result = WriteFileAtomicallyOnAnyThread(job.file, pref_format::Encode(job.snapshot));
    } catch (const std::exception& e) {
      out.result.ok = false;
      out.result.why = e.what();
    }
    {
      std::lock_guard lock(mutex_);
      outcome_ = std::move(out);
      writing_ = false;
    }
    idle_.notify_all();
  }
}

}  // namespace eng

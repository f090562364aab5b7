#include "engine/prefs/pref_writer.h"

#include <algorithm>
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

namespace {

// `to` becomes a copy of `from`. With the same keys only the values are assigned,
// so strings keep their buffers and no node is made.
void CopyInto(PrefMap& to, const PrefMap& from) {
  const bool sameKeys = to.size() == from.size() &&
                        std::equal(to.begin(), to.end(), from.begin(), [](const auto& a, const auto& b) { return a.first == b.first; });
  if (!sameKeys) {
    to = from;
    return;
  }
  auto it = to.begin();
  for (const auto& [key, value] : from) (it++)->second = value;
}

}  // namespace

bool PrefWriter::Start(const std::filesystem::path& file, const PrefMap& snapshot, uint64_t serial) {
  {
    std::lock_guard lock(mutex_);
    if (pending_ || writing_ || outcome_) return false;
    // Nothing else touches the storage now: no job is pending or being written.
    if (job_.file != file) job_.file = file;
    CopyInto(job_.snapshot, snapshot);
    job_.serial = serial;
    pending_ = true;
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
  idle_.wait(lock, [this] { return !pending_ && !writing_; });
}

bool PrefWriter::busy() const {
  std::lock_guard lock(mutex_);
  return pending_ || writing_ || outcome_;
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
    std::function<void()> hook;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return pending_ || stopping_; });
      if (!pending_) return;
      pending_ = false;
      writing_ = true;
      hook = beforeWrite_;
    }
    // Read in place: Start leaves the storage alone while writing_ is set.
    const Job& job = job_;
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

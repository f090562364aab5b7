#pragma once
// The preference store's background writer: one thread that encodes a snapshot
// of the store and replaces its file atomically, one snapshot at a time. The
// game thread hands a snapshot over only while no write is in flight, so two
// writes never overlap, and collects each outcome on a later frame: the log and
// the game's objects stay on the game thread.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/prefs/atomic_file.h"
#include "engine/prefs/pref_value.h"

namespace eng {

struct PrefWriteOutcome {
  uint64_t serial = 0;  // the store's change count the snapshot held
  AtomicWriteResult result;
};

class PrefWriter {
 public:
  PrefWriter();
  // Lets the write in flight finish, then stops the thread.
  ~PrefWriter();
  PrefWriter(const PrefWriter&) = delete;
  PrefWriter& operator=(const PrefWriter&) = delete;

  // Starts writing a copy of `snapshot` to `file`. False, and nothing happens,
  // while a write is in flight or its outcome has not been taken. The copy goes
  // into the previous job's storage: with the same keys as last time it takes
  // no allocation on the calling (game) thread.
  bool Start(const std::filesystem::path& file, const PrefMap& snapshot, uint64_t serial);
  // The finished write's outcome, once; nullopt while it runs or when idle.
  std::optional<PrefWriteOutcome> TakeOutcome();
  // Blocks until no write is in flight.
  void WaitIdle();
  // A write is in flight or its outcome waits to be taken.
  bool busy() const;
  // How many writes were started since construction.
  uint64_t started() const;

  // Tests: runs on the writer thread just before each write (to hold it in flight).
  void SetBeforeWriteForTest(std::function<void()> hook);

 private:
  void Run();

  struct Job {
    std::filesystem::path file;
    PrefMap snapshot;
    uint64_t serial = 0;
  };
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  Job job_;                                 // the job's storage, kept between writes
  bool pending_ = false;                    // job_ handed over, not yet picked up
  bool writing_ = false;                    // picked up, not yet finished (job_ in use)
  std::optional<PrefWriteOutcome> outcome_;  // finished, not yet taken
  uint64_t started_ = 0;
  bool stopping_ = false;
  std::function<void()> beforeWrite_;
  std::thread thread_;  // last: starts after, and stops before, the rest
};

}  // namespace eng

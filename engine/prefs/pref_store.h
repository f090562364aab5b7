#pragma once
// Persistent player preferences: string keys to 32-bit ints, floats and strings.
//
// The store lives in memory; Save() is the explicit flush. The file is replaced
// atomically (write "<file>.tmp", fsync, rename, fsync the directory), so a kill at
// any moment leaves either the old or the new file, never a mix. A file that cannot
// be read or parsed is moved aside to "<file>.corrupt[.N]" before anything else can
// write over it, and the store starts empty. A whole file with a few bad entries
// (a value that does not fit its type) loses those entries only: they are logged,
// a copy of the file is kept aside and the other entries load.
//
// With write-behind on (the game's store), every change also reaches the file
// without an explicit flush: Update(), once a frame, hands a copy of the store to a
// background writer once the oldest change not yet handed over is kWriteBehindDelay
// seconds old. Changes made meanwhile join that copy, and a change made while a write
// is in flight waits for it to finish, so at most one write is ever in flight and a
// kill loses at most about a second of play. Save() waits for a write in flight and
// then writes what is left itself.
//
// On disk it is a small JSON document, one entry per line:
//   {
//     "format": "farmhaul-prefs",
//     "version": 1,
//     "prefs": {
//       "coins": {"int": 120},
//       "name": {"string": "Asha"},
//       "volume": {"float": 0.8}
//     }
//   }
// Floats are written in their shortest exact form; infinities and NaNs as their bit
// pattern in a string ("0x7f800000"), so every float reads back bit for bit.
// The file is that document and nothing else: trailing bytes (a NUL included),
// nesting deeper than 8 levels and files over 16 MiB are refused as corrupt.
//
// Main thread only, like the rest of the object model.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/prefs/pref_value.h"

namespace eng {

class PrefWriter;
struct PrefWriteOutcome;

// Why the last write of the file failed (cleared by the next write that works).
struct PrefWriteProblem {
  std::filesystem::path file;
  int error = 0;    // errno of the failed step; 0 when there is none
  std::string why;  // as logged
};

class PrefStore {
 public:
  // Seconds from the oldest change not yet handed to a write to the write-behind.
  static constexpr double kWriteBehindDelay = 0.5;
  // After a background write failed, the next one waits at least this long.
  static constexpr double kRetryDelay = 5.0;

  PrefStore();  // memory only until a file is set
  explicit PrefStore(std::filesystem::path file);
  ~PrefStore();
  PrefStore(PrefStore&&) noexcept;
  PrefStore& operator=(PrefStore&&) noexcept;

  // Replaces the contents with the file's. Absent file: empty store, true.
  // Unreadable or corrupt file: error log naming it, file kept aside, empty store,
  // false. Bad entries in a whole file: each logged, a copy of the file kept
  // aside, the other entries loaded, the store dirty (so the next save writes the
  // file without them), false. A leftover "<file>.tmp" from an interrupted save is
  // removed. Files over pref_format::kMaxBytes are refused as unreadable.
  // With no file set this does nothing and returns true.
  bool Load();

  // Reads return `def` when the key is absent or holds another type.
  int32_t GetInt(std::string_view key, int32_t def = 0) const;
  float GetFloat(std::string_view key, float def = 0.f) const;
  std::string GetString(std::string_view key, std::string_view def = {}) const;

  // A set replaces whatever the key held, whatever its type. Strings that are not
  // valid UTF-8 (and such keys) are stored with U+FFFD for each bad byte, with a
  // warning, so the file stays writable.
  void SetInt(std::string_view key, int32_t v);
  void SetFloat(std::string_view key, float v);
  void SetString(std::string_view key, std::string_view v);
  // Adds to the int under `key` (absent or of another type: 0) and returns the new
  // value. The sum is held within the 32-bit range, with a warning when it had to
  // be: a counter at its limit stays there rather than wrapping round.
  int32_t AddInt(std::string_view key, int64_t delta);

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  std::size_t size() const { return values_.size(); }
  // Every key and value, sorted by key.
  const PrefMap& values() const { return values_; }

  // Typed raw access for test tools: the value and its type, or nullopt.
  std::optional<PrefValue> Get(std::string_view key) const;

  // Writes only when something changed since the last load or save (a background
  // write in flight is waited for first and counts). False (and an error log) when
  // the write failed; the store then stays dirty. With no file set it returns true
  // and keeps the changes dirty.
  bool Save();
  bool dirty() const { return dirty_; }

  const std::filesystem::path& file() const { return file_; }
  // Points the store at another file without loading it; the next Save writes the
  // current contents there.
  void SetFile(std::filesystem::path file);

  // --- Write-behind ------------------------------------------------------------
  // Starts the background writer (idempotent). Only a store with a file writes.
  void EnableWriteBehind(double delaySeconds = kWriteBehindDelay);
  bool writeBehind() const { return writer_ != nullptr; }
  // Once a frame on the game thread, `now` in real seconds (any fixed origin):
  // takes the outcome of a finished background write (and logs it), then starts
  // the next one when changes are due. Cheap when nothing is due.
  void Update(double now);
  // Blocks until no background write is in flight, and takes its outcome.
  void WaitForWrites();
  // Set while writing the file fails (background or Save), with the reason.
  const std::optional<PrefWriteProblem>& writeProblem() const { return writeProblem_; }
  // File writes started so far, background and explicit.
  uint64_t writesStarted() const;
  // Tests: runs on the writer thread just before each background write.
  void SetBeforeBackgroundWriteForTest(std::function<void()> hook);

 private:
  const PrefValue* Find(std::string_view key) const;
  void Put(std::string_view key, PrefValue value);
  bool KeepAside(const std::string& bytes, bool haveBytes, std::string_view why);
  void MarkChanged();
  void TakeOutcome(const PrefWriteOutcome& outcome);
  void RecordProblem(int error, const std::string& why);
  void RecordSuccess();

  std::filesystem::path file_;
  PrefMap values_;
  bool dirty_ = false;
  // Set when a bad file could not be moved or copied aside: saving would destroy
  // the only copy, so Save refuses until the next Load or SetFile.
  bool guardBadFile_ = false;

  // Write-behind state (game thread only; the writer gets copies).
  std::unique_ptr<PrefWriter> writer_;
  double delay_ = kWriteBehindDelay;
  double now_ = 0;            // the time of the last Update
  uint64_t serial_ = 0;       // counts changes
  bool unsubmitted_ = false;  // changes no write has been handed yet
  bool inFlight_ = false;     // a background write started, outcome not taken
  double unsubmittedSince_ = 0;
  double retryAt_ = 0;
  uint64_t syncWrites_ = 0;
  std::optional<PrefWriteProblem> writeProblem_;
};

}  // namespace eng

#include "engine/prefs/pref_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <system_error>
#include <utility>

#include "engine/core/log.h"
#include "engine/prefs/atomic_file.h"
#include "engine/prefs/pref_format.h"
#include "engine/prefs/pref_writer.h"
#include "engine/prefs/saturating.h"

namespace eng {
namespace {

// How many kept-aside copies we look for a free name among before giving up.
constexpr int kMaxAsideCopies = 1000;

std::filesystem::path AsidePath(const std::filesystem::path& file, int n) {
  std::filesystem::path p = file;
  p += n == 0 ? std::string(".corrupt") : Cat(".corrupt.", n);
  return p;
}

// Rename that never replaces an existing target, so an earlier kept copy survives.
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without RENAME_NOREPLACE: check, then rename (racy, but only
  // against ourselves).
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(to, ec))) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool WriteNewFile(const std::filesystem::path& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::string_view rest = bytes;
  bool ok = true;
  while (ok && !rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    else rest.remove_prefix(static_cast<std::size_t>(n));
  }
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok) ::unlink(path.c_str());
  return ok;
}

// Writes `bytes` to the first free "<file>.corrupt[.N]"; its path, or empty (errno
// says why).
std::filesystem::path CopyAside(const std::filesystem::path& file, const std::string& bytes) {
  for (int n = 0; n < kMaxAsideCopies; ++n) {
    const std::filesystem::path aside = AsidePath(file, n);
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(aside, ec))) continue;
    if (WriteNewFile(aside, bytes)) return aside;
    break;
  }
  return {};
}

enum class ReadResult { Ok, Absent, Failed };

ReadResult ReadWholeFile(const std::filesystem::path& path, std::string* bytes, std::string* why) {
  // O_NONBLOCK so a FIFO planted at the path cannot hang the game at start.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // ENOTDIR: a parent is a plain file, so there is no preference file either.
    if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Absent;
    *why = std::strerror(errno);
    return ReadResult::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *why = "not a regular file";
    ::close(fd);
    return ReadResult::Failed;
  }
  // Nothing the game writes comes near the limit; a file past it is refused
  // before it is read whole.
  const auto tooLong = [&] {
    *why = Cat("longer than ", pref_format::kMaxBytes, " bytes");
    ::close(fd);
    return ReadResult::Failed;
  };
  if (static_cast<uint64_t>(st.st_size) > pref_format::kMaxBytes) return tooLong();
  bytes->clear();
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n > 0 && bytes->size() + static_cast<std::size_t>(n) > pref_format::kMaxBytes) return tooLong();
    if (n < 0) {
      if (errno == EINTR) continue;
      *why = std::strerror(errno);
      ::close(fd);
      return ReadResult::Failed;
    }
    bytes->append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ReadResult::Ok;
}

std::string CleanKey(std::string_view key) {
  if (pref_format::IsValidUtf8(key)) return std::string(key);
  std::string clean = pref_format::SanitizeUtf8(key);
  LogWarning(Cat("Preference key is not valid UTF-8; using \"", clean, "\""));
  return clean;
}

bool SameValue(const PrefValue& a, const PrefValue& b) {
  if (a.index() != b.index()) return false;
  // Bitwise for floats: -0 differs from 0 and a NaN equals itself.
  if (const auto* fa = std::get_if<float>(&a)) {
    return std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(std::get<float>(b));
  }
  return a == b;
}

}  // namespace

PrefStore::PrefStore() = default;

PrefStore::PrefStore(std::filesystem::path file) : file_(std::move(file)) {}

// The writer lets a write in flight finish before it goes.
PrefStore::~PrefStore() = default;
PrefStore::PrefStore(PrefStore&&) noexcept = default;
PrefStore& PrefStore::operator=(PrefStore&&) noexcept = default;

void PrefStore::SetFile(std::filesystem::path file) {
  if (file == file_) return;
  WaitForWrites();
  file_ = std::move(file);
  guardBadFile_ = false;
  MarkChanged();
}

bool PrefStore::Load() {
  if (file_.empty()) return true;
  // A background write must not land over what is read now, and what was
  // unsaved before is replaced by the file's contents.
  WaitForWrites();
  unsubmitted_ = false;
  values_.clear();
  dirty_ = false;
  guardBadFile_ = false;

  // A temporary file is only ever complete once it has been renamed, so one left
  // behind is from a save that was interrupted and is worthless.
  const std::filesystem::path tmp = AtomicTempPath(file_);
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(tmp, ec))) {
    std::filesystem::remove(tmp, ec);
    if (ec) LogWarning(Cat("Cannot remove leftover ", tmp.string(), ": ", ec.message()));
  }

  std::string bytes;
  std::string why;
  switch (ReadWholeFile(file_, &bytes, &why)) {
    case ReadResult::Absent:
      return true;
    case ReadResult::Failed:
      KeepAside(bytes, false, Cat("cannot be read (", why, ")"));
      return false;
    case ReadResult::Ok:
      break;
  }
  pref_format::Dropped dropped;
  std::optional<PrefMap> decoded = pref_format::Decode(bytes, &why, &dropped);
  if (!decoded) {
    KeepAside(bytes, true, Cat("is corrupt (", why, ")"));
    return false;
  }
  values_ = std::move(*decoded);
  if (dropped.count == 0) return true;

  // One bad entry costs that entry only. The file stays in place until the next
  // save rewrites it without the bad entries; a copy of it is kept aside first.
  for (const std::string& reason : dropped.reasons) {
    LogError(Cat("Preferences file ", file_.string(), ": dropped ", reason));
  }
  if (dropped.count > dropped.reasons.size()) {
    LogError(Cat("Preferences file ", file_.string(), ": dropped ", dropped.count - dropped.reasons.size(),
                 " more bad entries"));
  }
  const std::string head =
      Cat("Preferences file ", file_.string(), " had ", dropped.count, dropped.count == 1 ? " bad entry" : " bad entries",
          "; kept the other ", values_.size());
  const std::filesystem::path aside = CopyAside(file_, bytes);
  if (!aside.empty()) {
    LogError(Cat(head, "; the file as it was is copied to ", aside.string()));
  } else {
    guardBadFile_ = true;
    LogError(Cat(head, "; cannot keep a copy of it (", std::strerror(errno), "); not saving over it"));
  }
  dirty_ = true;
  return false;
}

bool PrefStore::KeepAside(const std::string& bytes, bool haveBytes, std::string_view why) {
  const std::string head = Cat("Preferences file ", file_.string(), " ", why);
  for (int n = 0; n < kMaxAsideCopies; ++n) {
    const std::filesystem::path aside = AsidePath(file_, n);
    if (RenameNoReplace(file_, aside)) {
      LogError(Cat(head, "; kept as ", aside.string(), "; starting from defaults"));
      return true;
    }
    if (errno != EEXIST) break;
  }
  const std::string renameError = std::strerror(errno);
  // Could not move it (read-only directory, say). A copy still protects the data,
  // since the next save may then replace the original.
  if (haveBytes) {
    const std::filesystem::path aside = CopyAside(file_, bytes);
    if (!aside.empty()) {
      LogError(Cat(head, "; cannot move it (", renameError, "), copied to ", aside.string(),
                   "; starting from defaults"));
      return true;
    }
  }
  guardBadFile_ = true;
  LogError(Cat(head, "; cannot keep a copy (", renameError,
               "); starting from defaults and not saving over it"));
  return false;
}

const PrefValue* PrefStore::Find(std::string_view key) const {
  auto it = pref_format::IsValidUtf8(key) ? values_.find(key) : values_.find(pref_format::SanitizeUtf8(key));
  return it == values_.end() ? nullptr : &it->second;
}

void PrefStore::Put(std::string_view key, PrefValue value) {
  std::string clean = CleanKey(key);
  auto it = values_.find(clean);
  if (it != values_.end()) {
    if (SameValue(it->second, value)) return;
    it->second = std::move(value);
  } else {
    values_.emplace(std::move(clean), std::move(value));
  }
  MarkChanged();
}

void PrefStore::MarkChanged() {
  // The write-behind counts from the oldest change that no write has taken yet.
  if (!dirty_ || !unsubmitted_) unsubmittedSince_ = now_;
  dirty_ = true;
  unsubmitted_ = true;
  ++serial_;
}

int32_t PrefStore::GetInt(std::string_view key, int32_t def) const {
  const PrefValue* v = Find(key);
  const int32_t* i = v ? std::get_if<int32_t>(v) : nullptr;
  return i ? *i : def;
}

float PrefStore::GetFloat(std::string_view key, float def) const {
  const PrefValue* v = Find(key);
  const float* f = v ? std::get_if<float>(v) : nullptr;
  return f ? *f : def;
}

std::string PrefStore::GetString(std::string_view key, std::string_view def) const {
  const PrefValue* v = Find(key);
  const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string(def);
}

void PrefStore::SetInt(std::string_view key, int32_t v) { Put(key, v); }

void PrefStore::SetFloat(std::string_view key, float v) { Put(key, v); }

int32_t PrefStore::AddInt(std::string_view key, int64_t delta) {
  const int32_t before = GetInt(key, 0);
  const int32_t after = SaturatingAdd(before, delta);
  if (int64_t{after} - before != delta) {
    LogWarning(Cat("Counter \"", pref_format::SanitizeUtf8(key), "\" is held at ", after, ": adding ", delta, " to ",
                   before, " would pass the 32-bit limit"));
  }
  Put(key, after);
  return after;
}

void PrefStore::SetString(std::string_view key, std::string_view v) {
  if (pref_format::IsValidUtf8(v)) {
    Put(key, std::string(v));
    return;
  }
  std::string clean = pref_format::SanitizeUtf8(v);
  LogWarning(Cat("Preference string for key \"", pref_format::SanitizeUtf8(key),
                 "\" is not valid UTF-8; stored with replacement characters"));
  Put(key, std::move(clean));
}

bool PrefStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

void PrefStore::DeleteKey(std::string_view key) {
  auto it = pref_format::IsValidUtf8(key) ? values_.find(key) : values_.find(pref_format::SanitizeUtf8(key));
  if (it == values_.end()) return;
  values_.erase(it);
  MarkChanged();
}

void PrefStore::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  MarkChanged();
}

std::optional<PrefValue> PrefStore::Get(std::string_view key) const {
  const PrefValue* v = Find(key);
  if (!v) return std::nullopt;
  return *v;
}

bool PrefStore::Save() {
  // One write at a time: the background one finishes first (and may leave
  // nothing to do).
  WaitForWrites();
  if (file_.empty() || !dirty_) return true;
  if (guardBadFile_) {
    const std::string why = "it holds an unreadable file that could not be kept aside";
    LogError(Cat("Not saving preferences to ", file_.string(), ": ", why));
    RecordProblem(0, why);
    return false;
  }
  std::string text;
  try {
    text = pref_format::Encode(values_);
  } catch (const std::exception& e) {
    LogError(Cat("Saving preferences to ", file_.string(), " failed: ", e.what()));
    return false;
  }
  ++syncWrites_;
  AtomicWriteResult r = WriteFileAtomicallyOnAnyThread(file_, text);
  if (!r.warning.empty()) LogWarning(r.warning);
  if (!r.ok) {
    LogError(Cat("Saving preferences to ", file_.string(), " failed: ", r.why));
    RecordProblem(r.error, r.why);
    return false;
  }
  dirty_ = false;
  unsubmitted_ = false;
  RecordSuccess();
  return true;
}

// --- Write-behind -----------------------------------------------------------------

void PrefStore::EnableWriteBehind(double delaySeconds) {
  delay_ = delaySeconds >= 0 ? delaySeconds : kWriteBehindDelay;
  if (!writer_) writer_ = std::make_unique<PrefWriter>();
}

void PrefStore::Update(double now) {
  now_ = now;
  if (!writer_) return;
  if (inFlight_) {
    std::optional<PrefWriteOutcome> outcome = writer_->TakeOutcome();
    if (!outcome) return;  // still writing; what changed meanwhile waits for it
    inFlight_ = false;
    TakeOutcome(*outcome);
  }
  if (!dirty_ || !unsubmitted_ || file_.empty() || guardBadFile_) return;
  if (now < unsubmittedSince_ + delay_ || now < retryAt_) return;
  // The copy is the only cost on this frame; encoding and writing are the writer's.
  if (!writer_->Start(file_, values_, serial_)) return;
  inFlight_ = true;
  unsubmitted_ = false;
}

void PrefStore::WaitForWrites() {
  if (!writer_ || !inFlight_) return;
  writer_->WaitIdle();
  inFlight_ = false;
  if (std::optional<PrefWriteOutcome> outcome = writer_->TakeOutcome()) TakeOutcome(*outcome);
}

void PrefStore::TakeOutcome(const PrefWriteOutcome& outcome) {
  const AtomicWriteResult& r = outcome.result;
  if (!r.warning.empty()) LogWarning(r.warning);
  if (r.ok) {
    // Changes made after the copy was taken still wait for the next write.
    if (outcome.serial == serial_) dirty_ = false;
    RecordSuccess();
    return;
  }
  // The same failure again (a read-only folder stays read-only) is logged once.
  if (!writeProblem_ || writeProblem_->why != r.why) {
    LogError(Cat("Saving preferences to ", file_.string(), " failed: ", r.why, "; trying again in ", kRetryDelay,
                 " s"));
  }
  RecordProblem(r.error, r.why);
  // What that write held is unsaved again.
  unsubmitted_ = true;
  unsubmittedSince_ = now_;
  retryAt_ = now_ + kRetryDelay;
}

void PrefStore::RecordProblem(int error, const std::string& why) {
  writeProblem_ = PrefWriteProblem{file_, error, why};
}

void PrefStore::RecordSuccess() {
  if (!writeProblem_) return;
  writeProblem_.reset();
  LogInfo(Cat("Preferences saved to ", file_.string(), " again"));
}

uint64_t PrefStore::writesStarted() const { return syncWrites_ + (writer_ ? writer_->started() : 0); }

void PrefStore::SetBeforeBackgroundWriteForTest(std::function<void()> hook) {
  EnableWriteBehind(delay_);
  writer_->SetBeforeWriteForTest(std::move(hook));
}

}  // namespace eng

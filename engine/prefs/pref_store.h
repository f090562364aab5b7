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
#include <optional>
#include <string>
#include <string_view>

#include "engine/prefs/pref_value.h"

namespace eng {

class PrefStore {
 public:
  PrefStore();  // memory only until a file is set
  explicit PrefStore(std::filesystem::path file);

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

  // Typed raw access for test tools: the value and its type, or nullopt.
  std::optional<PrefValue> Get(std::string_view key) const;

  // Writes only when something changed since the last load or save. False (and an
  // error log) when the write failed; the store then stays dirty. With no file set
  // it returns true and keeps the changes dirty.
  bool Save();
  bool dirty() const { return dirty_; }

  const std::filesystem::path& file() const { return file_; }
  // Points the store at another file without loading it; the next Save writes the
  // current contents there.
  void SetFile(std::filesystem::path file);

 private:
  const PrefValue* Find(std::string_view key) const;
  void Put(std::string_view key, PrefValue value);
  bool KeepAside(const std::string& bytes, bool haveBytes, std::string_view why);

  std::filesystem::path file_;
  PrefMap values_;
  bool dirty_ = false;
  // Set when a bad file could not be moved or copied aside: saving would destroy
  // the only copy, so Save refuses until the next Load or SetFile.
  bool guardBadFile_ = false;
};

}  // namespace eng

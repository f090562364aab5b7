#pragma once
// Stand-in for the remote configuration of the analytics service. The
// "server" is a file, remote_config.json in the data folder (the shipped
// assets/services/remote_config.json when the data folder has none), which
// also says how the service behaves: how long its replies take, whether the
// dependency check finds the service available, whether a fetch succeeds.
// docs/remote_config.md describes the file.
//
// Values are kept as text, as a real service sends them, and read as a
// number or a switch. A fetch brings the server's values; activate makes
// them the ones that GetValue reads.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/analytics/service_tasks.h"

namespace svc {

// What the dependency check reports.
enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdaterequired,
  UnavailableUpdating,
  UnavailableOther
};
const char* ToString(DependencyStatus status);

enum class LastFetchStatus { Success, Failure, Pending };
const char* ToString(LastFetchStatus status);
enum class FetchFailureReason { Invalid, Throttled, Error };

// Where a value came from: the server's activated values, or nowhere (a key
// the server does not have reads as 0, false and "").
enum class ValueSource { RemoteValue, DefaultValue, StaticValue };

class ConfigValue {
 public:
  ConfigValue() = default;
  ConfigValue(std::string text, ValueSource source) : text_(std::move(text)), source_(source) {}
  const std::string& StringValue() const { return text_; }
  ValueSource Source() const { return source_; }
  // The text as a number: decimal or exponent notation, "Infinity", "NaN";
  // out of double's range it is ±infinity. Nothing for other text.
  std::optional<double> TryDouble() const;
  // The text as a switch: true, t, yes, y, on, 1 or false, f, no, n, off, 0
  // and the empty text (any case). Nothing for other text.
  std::optional<bool> TryBool() const;
  // As above, 0 and false where the text is neither.
  double DoubleValue() const { return TryDouble().value_or(0.0); }
  bool BooleanValue() const { return TryBool().value_or(false); }

 private:
  std::string text_;
  ValueSource source_ = ValueSource::StaticValue;
};

struct ConfigInfo {
  svc::LastFetchStatus LastFetchStatus = svc::LastFetchStatus::Pending;
  svc::FetchFailureReason LastFetchFailureReason = svc::FetchFailureReason::Invalid;
  // When the last successful fetch ended (the epoch before any).
  std::chrono::system_clock::time_point FetchTime{};
  // The cache's expiration of the last fetch asked for, in seconds.
  double CacheExpiration = 0;
};
// "YYYY-MM-DD HH:MM:SS" in UTC.
std::string FormatFetchTime(std::chrono::system_clock::time_point t);

// The server file, as the stand-in behaves with it.
struct RemoteServer {
  enum class Dependencies { Status, Cancelled, Failed };
  Dependencies dependencies = Dependencies::Status;
  DependencyStatus dependencyStatus = DependencyStatus::Available;
  std::string dependencyError = "the service's dependencies could not be checked";
  double dependencyLatency = 0.1;  // seconds
  // "success", or a failure: the server cannot be reached ("failure"), it
  // refuses (too many fetches: "throttled"), or it never answers
  // ("unfinished": the caller's continuation sees a task not completed).
  enum class Fetch { Success, Failure, Throttled, Unfinished };
  Fetch fetch = Fetch::Success;
  double fetchLatency = 0.5;
  double activateLatency = 0.05;
  std::map<std::string, std::string, std::less<>> values;
};

// Parses the server file; `problems` gets a line for every entry that was
// refused (and left at its default), or one line when the text is unusable
// (the result is then nullopt). Lines quote at most a few bytes of input.
std::optional<RemoteServer> ParseRemoteServer(std::string_view text, std::vector<std::string>* problems);
inline constexpr const char* kRemoteServerFile = "remote_config.json";
inline constexpr std::size_t kRemoteServerMaxBytes = 64 * 1024;

class RemoteConfig {
 public:
  static RemoteConfig& DefaultInstance();

  // The server the stand-in talks to from now on. Without one, the service
  // cannot be reached: a fetch fails.
  void SetServer(std::optional<RemoteServer> server);
  // Reads the server file (logged: which file, and every refused entry).
  // A missing or unusable file leaves no server.
  static std::optional<RemoteServer> LoadServer(const std::filesystem::path& file);
  std::optional<RemoteServer> server() const;

  // Asks the server for its values unless the last fetched ones are younger
  // than `cacheExpirationSeconds` (0: always ask).
  VoidTask FetchAsync(double cacheExpirationSeconds);
  // Makes the fetched values the active ones; true when they changed.
  Task<bool> ActivateAsync();
  ConfigInfo Info() const;
  ConfigValue GetValue(std::string_view key) const;
  std::vector<std::string> Keys() const;
  // Fetches asked for and answered by the server (tests, the log).
  int serverFetches() const;

  // Forgets the server, fetched and active values (a fresh install).
  void Reset();

 private:
  mutable std::mutex mutex_;
  std::optional<RemoteServer> server_;
  std::map<std::string, std::string, std::less<>> fetched_, active_;
  bool haveFetched_ = false;
  double fetchedAt_ = -1e30;  // the clock's time of the last server reply
  ConfigInfo info_;
  int serverFetches_ = 0;
};

}  // namespace svc

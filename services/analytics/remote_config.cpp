/*
 * Plays a remote configuration service from a description of how its server behaves. LoadServer
 * reads a file and ParseRemoteServer turns its text into a RemoteServer, which SetServer installs.
 * FetchAsync copies that server's values to fetched_ after a delay, and ActivateAsync copies
 * fetched_ to active_, the map that GetValue and Keys read, so a new value needs both steps in
 * that order. One mutex guards the instance's state, and delayed steps are booked on the
 * ServiceClock, without which they never end.
 */
#include "services/analytics/remote_config.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <ctime>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/json_input.h"
#include "engine/core/process_state.h"

namespace svc {
namespace {

using nlohmann::json;
namespace ji = eng::json_input;

constexpr int kMaxDepth = 4;
constexpr std::size_t kMaxKey = 256;
// In bytes; limits both a text under "values" and dependencies.error.
constexpr std::size_t kMaxValueText = 4096;
constexpr std::size_t kMaxValues = 512;
constexpr double kMaxLatency = 600;  // seconds

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Typed access to the members of a parsed object. An absent member is passed over in silence and
// one of the wrong type adds a problem line; either way the caller's default stands. With a null
// `problems` the lines are dropped.
struct Reader {
  std::vector<std::string>* problems;
  void Problem(std::string line) const {
    if (problems) problems->push_back(std::move(line));
  }
  // A latency in seconds, 0 to 600; anything else keeps the default.
  void Latency(const json& parent, const char* key, const char* where, double& out) const {
    auto it = parent.find(key);
    if (it == parent.end()) return;
    // The type test has to come first, since get<double>() throws on a text or an object. Both
    // bounds are allowed, and `out` still holds the default when the message quotes it.
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < 0 || it->get<double>() > kMaxLatency) {
      Problem(eng::Cat(where, ".", key, " must be a number of seconds from 0 to 600, not ", ji::Describe(*it), "; using ", out));
      return;
    }
    out = it->get<double>();
  }
  // The pointer returned here, like the one from Word, points into `parent`, so it must not
  // outlive the parsed document.
  const json* Object(const json& parent, const char* key) const {
    auto it = parent.find(key);
    if (it == parent.end()) return nullptr;
    if (!it->is_object()) {
      Problem(eng::Cat("\"", key, "\" must be an object, not ", ji::Describe(*it), "; its defaults are used"));
      return nullptr;
    }
    return &*it;
  }
  const std::string* Word(const json& parent, const char* key, const char* where) const {
    auto it = parent.find(key);
    if (it == parent.end()) return nullptr;
    if (!it->is_string()) {
      Problem(eng::Cat(where, ".", key, " must be a word, not ", ji::Describe(*it), "; the default is used"));
      return nullptr;
    }
    return it->get_ptr<const std::string*>();
  }
};

struct NamedStatus {
  const char* word;
  DependencyStatus status;
};
// The words must be lower case: the parser lowers its input before comparing, so a capital here
// would never match.
constexpr NamedStatus kStatuses[] = {
    {"available", DependencyStatus::Available},
    {"unavailable_disabled", DependencyStatus::UnavailableDisabled},
    {"unavailable_invalid", DependencyStatus::UnavailableInvalid},
    {"unavailable_missing", DependencyStatus::UnavailableMissing},
    {"unavailable_permission", DependencyStatus::UnavailablePermission},
    {"unavailable_updaterequired", DependencyStatus::UnavailableUpdaterequired},
    {"unavailable_updating", DependencyStatus::UnavailableUpdating},
    {"unavailable_other", DependencyStatus::UnavailableOther},
};

}  // namespace

const char* ToString(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  // Reached by a value outside the enumerators, such as a cast integer.
  return "UnavailableOther";
}

const char* ToString(LastFetchStatus status) {
  switch (status) {
    case LastFetchStatus::Success: return "Success";
    case LastFetchStatus::Failure: return "Failure";
    case LastFetchStatus::Pending: return "Pending";
  }
  return "Pending";
}

// Takes the sign off first and puts it back at the end, because from_chars accepts no leading '+'.
// " -2.5e1 " is trimmed, read as 25 and returned as -25.
std::optional<double> ConfigValue::TryDouble() const {
  std::string_view s = Trim(text_);
  if (s.empty()) return std::nullopt;
  bool negative = false;
  if (s.front() == '+' || s.front() == '-') {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  const std::string word = Lower(s);
  if (word == "infinity" || word == "inf") return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  if (word == "nan") return std::numeric_limits<double>::quiet_NaN();
  // Digits only from here: from_chars would also take "inf" spelt otherwise.
  if (!std::isdigit(static_cast<unsigned char>(s.front())) && s.front() != '.') return std::nullopt;
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // The whole text must be a number: "12km" stops after 12 and gives nothing. An out-of-range
  // number passes this test, because from_chars still reports where its digits end.
  if (end != s.data() + s.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Too large a magnitude is infinity; too small is zero.
    const std::size_t e = word.find('e');
    // from_chars does not tell too large from too small, so the exponent's sign decides: "1e-400"
    // has '-' after the 'e' and gives 0, while "1e400" gives infinity. Searching the lowered copy
    // finds 'E' as well.
    const bool tiny = e != std::string::npos && e + 1 < word.size() && word[e + 1] == '-';
    v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  return negative ? -v : v;
}

// Compares whole words after trimming and lowering, so " Yes " is true, while "2" and "1.0" are in
// neither list and give nothing.
std::optional<bool> ConfigValue::TryBool() const {
  const std::string w = Lower(Trim(text_));
  for (const char* t : {"true", "t", "yes", "y", "on", "1"}) {
    if (w == t) return true;
  }
  for (const char* f : {"false", "f", "no", "n", "off", "0", ""}) {
    if (w == f) return false;
  }
  return std::nullopt;
}

std::string FormatFetchTime(std::chrono::system_clock::time_point t) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm utc{};
  // Fills the caller's own struct, where gmtime would return a buffer shared between threads.
  gmtime_r(&seconds, &utc);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &utc);
  return buf;
}

// Unreadable text or a root that is not an object gives nullopt. Past those two checks nothing is
// fatal: a refused entry leaves its field at RemoteServer's default and parsing goes on, so a bad
// latency does not cost the file its values.
std::optional<RemoteServer> ParseRemoteServer(std::string_view text, std::vector<std::string>* problems) {
  const Reader r{problems};
  std::string why;
  const std::optional<json> doc = ji::Parse(text, {kRemoteServerMaxBytes, kMaxDepth}, &why);
  if (!doc) {
    r.Problem("unreadable: " + why);
    return std::nullopt;
  }
  if (!doc->is_object()) {
    r.Problem("the file must hold an object, not " + ji::Describe(*doc));
    return std::nullopt;
  }
  RemoteServer s;
  if (const json* d = r.Object(*doc, "dependencies")) {
    if (const std::string* w = r.Word(*d, "outcome", "dependencies")) {
      // Two words describe how the check itself ends and go to `dependencies`. The others are
      // statuses the check reports when it completes, so they set dependencyStatus and leave
      // `dependencies` at Status.
      const std::string word = Lower(*w);
      bool known = true;
      if (word == "cancelled") {
        s.dependencies = RemoteServer::Dependencies::Cancelled;
      } else if (word == "failed") {
        s.dependencies = RemoteServer::Dependencies::Failed;
      } else {
        known = false;
        for (const NamedStatus& n : kStatuses) {
          if (word == n.word) {
            s.dependencyStatus = n.status;
            known = true;
          }
        }
      }
      if (!known) r.Problem("dependencies.outcome " + ji::QuoteShort(*w, 32) + " is not an outcome; \"available\" is used");
    }
    if (const std::string* e = r.Word(*d, "error", "dependencies")) {
      if (e->size() > kMaxValueText) {
        r.Problem(eng::Cat("dependencies.error is longer than ", kMaxValueText, " bytes; the default text is used"));
      } else {
        s.dependencyError = *e;
      }
    }
    r.Latency(*d, "latency", "dependencies", s.dependencyLatency);
  }
  if (const json* f = r.Object(*doc, "fetch")) {
    if (const std::string* w = r.Word(*f, "outcome", "fetch")) {
      const std::string word = Lower(*w);
      if (word == "success") s.fetch = RemoteServer::Fetch::Success;
      else if (word == "failure") s.fetch = RemoteServer::Fetch::Failure;
      else if (word == "throttled") s.fetch = RemoteServer::Fetch::Throttled;
      else if (word == "unfinished") s.fetch = RemoteServer::Fetch::Unfinished;
      else r.Problem("fetch.outcome " + ji::QuoteShort(*w, 32) + " is not an outcome; \"success\" is used");
    }
    r.Latency(*f, "latency", "fetch", s.fetchLatency);
    r.Latency(*f, "activate_latency", "fetch", s.activateLatency);
  }
  if (const json* v = r.Object(*doc, "values")) {
    for (auto it = v->begin(); it != v->end(); ++it) {
      const std::string& key = it.key();
      const std::string shown = ji::QuoteShort(key, 40);
      if (key.empty() || key.size() > kMaxKey) {
        r.Problem(eng::Cat("values: a key of ", key.size(), " bytes is refused (1 to ", kMaxKey, ")"));
        continue;
      }
      // Refused entries do not count towards the 512. The JSON library keeps members sorted by
      // key, so the ones cut off are last in key order, not last in the file.
      if (s.values.size() >= kMaxValues) {
        r.Problem(eng::Cat("values: more than ", kMaxValues, " keys; ", shown, " and the rest are refused"));
        break;
      }
      const json& value = it.value();
      // Every accepted value is stored as text, which ConfigValue parses again when read: true is
      // kept as "true" and 12.5 as "12.5". Null, arrays and objects are refused.
      std::string textValue;
      if (value.is_boolean()) {
        textValue = value.get<bool>() ? "true" : "false";
      } else if (value.is_number()) {
        textValue = value.dump();
      } else if (value.is_string()) {
        textValue = value.get<std::string>();
        if (textValue.size() > kMaxValueText) {
          r.Problem(eng::Cat("values: ", shown, " is longer than ", kMaxValueText, " bytes; refused"));
          continue;
        }
      } else {
        r.Problem(eng::Cat("values: ", shown, " must be a number, a switch or a text, not ", ji::Describe(value), "; refused"));
        continue;
      }
      s.values[key] = std::move(textValue);
    }
  }
  // Reports misspelt section names, which would otherwise just leave the defaults in force.
  for (auto it = doc->begin(); it != doc->end(); ++it) {
    if (it.key() != "dependencies" && it.key() != "fetch" && it.key() != "values") {
      r.Problem("unknown entry " + ji::QuoteShort(it.key(), 32) + " is ignored");
    }
  }
  return s;
}

RemoteConfig& RemoteConfig::DefaultInstance() {
  static RemoteConfig instance;
  return instance;
}
// A relaunch starts with nothing fetched or active (the game sets its server up again).
FH_ON_PROCESS_RESET(RemoteConfig) { RemoteConfig::DefaultInstance().Reset(); }

void RemoteConfig::SetServer(std::optional<RemoteServer> server) {
  std::lock_guard<std::mutex> lock(mutex_);
  server_ = std::move(server);
}

std::optional<RemoteServer> RemoteConfig::server() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return server_;
}

std::optional<RemoteServer> RemoteConfig::LoadServer(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    eng::LogWarning(eng::Cat("Remote config: no server file ", file.string(), "; fetches will fail"));
    return std::nullopt;
  }
  // Reads the bytes unchanged, as the stream is binary; the size limit is applied by the parser.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> problems;
  std::optional<RemoteServer> s = ParseRemoteServer(text, &problems);
  for (const std::string& p : problems) eng::LogWarning(eng::Cat("Remote config: ", file.filename().string(), ": ", p));
  if (s) eng::LogInfo(eng::Cat("Remote config: serving ", s->values.size(), " values from ", file.string()));
  return s;
}

// A task that ends with a result does not mean new values: it ends that way after a cached answer
// and after a failed reply too. Callers have to read LastFetchStatus from Info() to tell them
// apart.
VoidTask RemoteConfig::FetchAsync(double cacheExpirationSeconds) {
  VoidTask task;
  ServiceClock* clock = ServiceClock::Current();
  std::unique_lock<std::mutex> lock(mutex_);
  info_.CacheExpiration = cacheExpirationSeconds;
  const double now = clock ? clock->now() : 0.0;
  // Age is measured on the service clock. With a reply at 100 and an expiration of 60, a call at
  // 159 is answered from the cache and one at 160 asks the server. An infinite or NaN expiration
  // also asks the server.
  if (haveFetched_ && std::isfinite(cacheExpirationSeconds) && cacheExpirationSeconds > 0 &&
      now - fetchedAt_ < cacheExpirationSeconds) {
    // Young enough: the cached values answer at once.
    info_.LastFetchStatus = LastFetchStatus::Success;
    // Released before the task completes, here and in the reply below: if a continuation ran
    // inside SetResult and called Info(), it would deadlock on this non-recursive mutex.
    lock.unlock();
    task.SetResult({});
    return task;
  }
  info_.LastFetchStatus = LastFetchStatus::Pending;
  if (!clock) {
    lock.unlock();
    eng::LogWarning("Remote config: no service clock; the fetch never ends");
    return task;
  }
  // A copy taken at the time of asking, so a SetServer during the delay affects later fetches, not
  // this one. Without a server the failure arrives after 0.5 s.
  const std::optional<RemoteServer> server = server_;
  const double latency = server ? server->fetchLatency : 0.5;
  lock.unlock();
  clock->At(now + latency, [this, task, server] {
    std::unique_lock<std::mutex> l(mutex_);
    // A failure changes nothing but info_. Values from an earlier fetch stay, can still be
    // activated and keep their age for the cache test.
    if (!server || server->fetch == RemoteServer::Fetch::Failure || server->fetch == RemoteServer::Fetch::Throttled) {
      info_.LastFetchStatus = LastFetchStatus::Failure;
      info_.LastFetchFailureReason =
          server && server->fetch == RemoteServer::Fetch::Throttled ? FetchFailureReason::Throttled : FetchFailureReason::Error;
      l.unlock();
      // The request itself ends; only the status tells it failed.
      task.SetResult({});
      return;
    }
    // LastFetchStatus stays at Pending, as set when the fetch was asked for.
    if (server->fetch == RemoteServer::Fetch::Unfinished) {
      l.unlock();
      task.ReleaseUnfinished();
      return;
    }
    // Replaces the whole map, so a key the server has dropped disappears at the next activation.
    // Age counts from this reply, not from the request; FetchTime is wall-clock time and plays no
    // part in the cache test.
    fetched_ = server->values;
    haveFetched_ = true;
    fetchedAt_ = ServiceClock::Current() ? ServiceClock::Current()->now() : 0.0;
    ++serverFetches_;
    info_.LastFetchStatus = LastFetchStatus::Success;
    info_.FetchTime = std::chrono::system_clock::now();
    l.unlock();
    task.SetResult({});
  });
  return task;
}

// The delay is fixed now, but fetched_ is read when it ends. An activation asked for at 1.00 with
// 0.05 s latency includes a fetch that replies at 1.02. Before any successful fetch the result is
// false and active_ is left alone.
Task<bool> RemoteConfig::ActivateAsync() {
  Task<bool> task;
  ServiceClock* clock = ServiceClock::Current();
  if (!clock) {
    eng::LogWarning("Remote config: no service clock; activation never ends");
    return task;
  }
  double latency = 0.05;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (server_) latency = server_->activateLatency;
  }
  clock->At(clock->now() + latency, [this, task] {
    bool changed = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (haveFetched_) {
        // Compared before the copy; afterwards the two maps would be equal and the result always
        // false.
        changed = active_ != fetched_;
        active_ = fetched_;
      }
    }
    task.SetResult(changed);
  });
  return task;
}

ConfigInfo RemoteConfig::Info() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return info_;
}

// An absent key gives empty text marked StaticValue, so Source() is what tells it from a key the
// server sent with empty text. The map's std::less<> lets the string_view be looked up without
// building a string.
ConfigValue RemoteConfig::GetValue(std::string_view key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = active_.find(key);
  if (it == active_.end()) return ConfigValue({}, ValueSource::StaticValue);
  return ConfigValue(it->second, ValueSource::RemoteValue);
}

// Active keys in sorted order; fetched ones do not appear until activated.
std::vector<std::string> RemoteConfig::Keys() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> keys;
  for (const auto& [k, v] : active_) keys.push_back(k);
  return keys;
}

// Counts successful replies; cached answers, failures and unfinished fetches leave it unchanged.
int RemoteConfig::serverFetches() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return serverFetches_;
}

// Also removes the server, so a fetch after this fails until SetServer is called again.
void RemoteConfig::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  server_.reset();
  fetched_.clear();
  active_.clear();
  haveFetched_ = false;
  fetchedAt_ = -1e30;
  info_ = ConfigInfo{};
  serverFetches_ = 0;
}

}  // namespace svc

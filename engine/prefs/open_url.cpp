#include "engine/prefs/open_url.h"
#include "engine/core/process_state.h"

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "engine/core/log.h"

extern char** environ;

namespace eng {
namespace {

// Far longer than any address the game opens; keeps absurd input out of argv.
constexpr std::size_t kMaxUrlLength = 4096;

std::vector<std::string>& Opened() {
  static std::vector<std::string> urls;
  return urls;
}

// Children whose reaper thread could not be started; collected on later calls.
std::vector<pid_t>& Unreaped() {
  static std::vector<pid_t> pids;
  return pids;
}

void ReapFinished() {
  auto& pids = Unreaped();
  std::erase_if(pids, [](pid_t pid) {
    const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

void Record(std::string_view url) {
  auto& urls = Opened();
  if (urls.size() >= kOpenedUrlsKept) urls.erase(urls.begin());
  urls.emplace_back(url);
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The address as it may appear in a log line: bytes outside printable ASCII as
// \xNN, and cut short, so a hostile string cannot forge log lines.
std::string ForLog(std::string_view url) {
  static constexpr char kHex[] = "0123456789abcdef";
  constexpr std::size_t kShown = 120;
  std::string out;
  for (std::size_t i = 0; i < url.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(url[i]);
    if (c < 0x20 || c >= 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (url.size() > kShown) out += "...";
  return out;
}

}  // namespace

std::string_view UrlRefusalReason(std::string_view url) {
  if (url.empty()) return "empty address";
  if (url.size() > kMaxUrlLength) return "address too long";
  for (const char ch : url) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) return "address contains a control character";
    if (c == ' ') return "address contains a space";
    if (c >= 0x80) return "address contains a non-ASCII byte";
    // Never valid unescaped in a URL, and the usual tools of quoting tricks.
    if (c == '"' || c == '<' || c == '>' || c == '\\' || c == '`') return "address contains a forbidden character";
  }
  std::size_t schemeLength = 0;
  if (StartsWithNoCase(url, "http://")) {
    schemeLength = 7;
  } else if (StartsWithNoCase(url, "https://")) {
    schemeLength = 8;
  } else {
    return "not an http or https address";
  }
  std::string_view authority = url.substr(schemeLength);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  const std::size_t at = authority.rfind('@');
  std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
  if (!host.empty() && host.front() == '[') {
    const std::size_t close = host.find(']');
    host = close == std::string_view::npos ? std::string_view{} : host.substr(1, close - 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  if (host.empty()) return "address has no host";
  return {};
}

bool IsOpenableUrl(std::string_view url) { return UrlRefusalReason(url).empty(); }

bool OpenUrl(std::string_view url, const std::string& launcher) {
  const std::string_view reason = UrlRefusalReason(url);
  if (!reason.empty()) {
    LogWarning(Cat("OpenUrl refused: ", reason, " (\"", ForLog(url), "\")"));
    return false;
  }
  if (launcher.empty()) {
    LogInfo(Cat("OpenUrl recorded ", url));
    Record(url);
    return true;
  }

  ReapFinished();
  std::string program = launcher;
  std::string argument(url);
  char* argv[] = {program.data(), argument.data(), nullptr};

  // The launcher should not inherit signal dispositions the game changed.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t noMask;
  sigemptyset(&noMask);
  posix_spawnattr_setsigmask(&attr, &noMask);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = 0;
  const int err = ::posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  if (err != 0) {
    LogWarning(Cat("OpenUrl failed: cannot start ", launcher, ": ", std::strerror(err)));
    return false;
  }

  // A thread blocked on this one pid reaps it whenever it exits, without a SIGCHLD
  // handler that could steal other children's exit codes.
  try {
    std::thread([pid] {
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    Unreaped().push_back(pid);
  }
  LogInfo(Cat("OpenUrl started ", launcher, " for ", url));
  Record(url);
  return true;
}

const std::vector<std::string>& OpenedUrls() { return Opened(); }

void ClearOpenedUrls() { Opened().clear(); }

// The record of opened addresses goes with the process; children still running
// are reaped as before.
FH_ON_PROCESS_RESET(OpenedUrls) { ClearOpenedUrls(); }

}  // namespace eng

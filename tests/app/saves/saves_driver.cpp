// Saves as a player meets them, with the real game binary:
//
//   saves_driver kill FARMHAUL WORKDIR
//     plays a forest level at real speed, picks up a coin, kills the game with
//     SIGKILL 1.5 s later (no pause, focus or quit notice reaches it), starts it
//     again and expects the coin in the wallet.
//   saves_driver readonly FARMHAUL WORKDIR
//     plays with a data folder the game may not write: the player is told once, on
//     screen, and the level goes on. As root the game runs as "nobody", since root
//     writes into read-only folders anyway.
//
// Exit 0 passed, 1 failed, 77 skipped (CTest's SKIP_RETURN_CODE).
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPass = 0, kFail = 1, kSkip = 77;
constexpr uid_t kNobody = 65534;

struct Child {
  pid_t pid = -1;
  int out = -1;  // the game's stdout and stderr
};

// Starts the game with its output on a pipe; as `uid` when it is not -1.
std::optional<Child> Spawn(const std::vector<std::string>& args, uid_t uid = static_cast<uid_t>(-1)) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    if (uid != static_cast<uid_t>(-1)) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(126);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  return Child{pid, fds[0]};
}

// Reads the child's output until a line holds `needle` (true) or it ends or the
// time is up (false). Everything read is echoed and kept in `log`.
bool ReadUntil(const Child& c, const std::string& needle, std::chrono::seconds timeout, std::string& log) {
  const auto deadline = Clock::now() + timeout;
  std::string pending;
  while (Clock::now() < deadline) {
    pollfd p{c.out, POLLIN, 0};
    const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    if (::poll(&p, 1, std::max(left, 1)) <= 0) continue;
    char buf[4096];
    const ssize_t n = ::read(c.out, buf, sizeof buf);
    if (n <= 0) return false;
    log.append(buf, static_cast<std::size_t>(n));
    std::fwrite(buf, 1, static_cast<std::size_t>(n), stdout);
    if (log.find(needle) != std::string::npos) return true;
  }
  return false;
}

int WaitExit(Child& c, std::string& log) {
  ReadUntil(c, "\x01never\x01", std::chrono::seconds(120), log);
  int status = 0;
  ::waitpid(c.pid, &status, 0);
  ::close(c.out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

void WriteFile(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

int Fail(const std::string& why) {
  std::fprintf(stdout, "\nFAILED: %s\n", why.c_str());
  return kFail;
}

int KillAfterCoin(const std::string& farmhaul, const fs::path& work) {
  const fs::path data = work / "kill_data";
  fs::remove_all(data);
  fs::create_directories(data);
  const fs::path play = work / "kill_play.fhs";
  WriteFile(play,
            "set pref int SceneValue 0\n"
            "load FarmingForest\n"
            "wait 0.6\n"
            "enter Coin_Script#0 Tractor\n"
            "wait 0.2\n"
            "expect pref coin 500\n"
            "echo picked up a coin\n"
            "wait 60\n");
  const fs::path check = work / "kill_check.fhs";
  WriteFile(check,
            "expect pref coin 500\n"
            "expect nolog corrupt\n"
            "load FarmingForest\n"
            "wait 0.6\n"
            "expect text @GameManager.Coins[0] 500\n");

  std::optional<Child> game = Spawn({farmhaul, "--headless", "--realtime", "--seed", "1", "--data", data.string(),
                                     "--script", play.string()});
  if (!game) return Fail("cannot start the game");
  std::string log;
  if (!ReadUntil(*game, "picked up a coin", std::chrono::seconds(60), log)) {
    ::kill(game->pid, SIGKILL);
    WaitExit(*game, log);
    return Fail("the game never picked up the coin");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ::kill(game->pid, SIGKILL);
  int status = 0;
  ::waitpid(game->pid, &status, 0);
  ::close(game->out);
  if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) return Fail("the game ended before it was killed");
  std::printf("\n-- killed 1.5 s after the pickup; starting again\n");

  std::optional<Child> again = Spawn({farmhaul, "--headless", "--seed", "1", "--data", data.string(), "--script",
                                      check.string()});
  if (!again) return Fail("cannot start the game again");
  if (WaitExit(*again, log) != 0) return Fail("the coin was not kept");
  std::printf("\n-- the coin was kept\n");
  return kPass;
}

int ReadOnlyFolder(const std::string& farmhaul, const fs::path& work) {
  const fs::path data = work / "readonly_data";
  if (fs::exists(data)) fs::permissions(data, fs::perms::owner_all, fs::perm_options::add);
  fs::remove_all(data);
  fs::create_directories(data);
  const fs::path script = work / "readonly_play.fhs";
  WriteFile(script,
            "set pref int SceneValue 0\n"
            "# Played before: the first-play tutorial would hold the countdown.\n"
            "set pref int Tutorial 1\n"
            "load FarmingForest\n"
            "wait 1.5\n"
            "expect active SaveNotice/Card\n"
            "expect text SaveNotice/Card/Message Progress can't be saved: " + data.string() + " is read-only\n"
            "expect logcount 1 Told the player\n"
            "# Every later write fails too; the player is not told again.\n"
            "set pref int coin 5\n"
            "wait 7\n"
            "expect logcount 1 Told the player\n"
            "expect instances 1 SaveNoticeCard\n"
            "# The level goes on, and the card goes away by itself.\n"
            "expect @LevelManager.isTimerRunning true\n"
            "wait 5\n"
            "expect inactive SaveNotice\n"
            "expect pref coin 5\n");
  fs::permissions(script, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  // Read and enter, never write.
  fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);

  uid_t as = static_cast<uid_t>(-1);
  if (::geteuid() == 0) {
    as = kNobody;
    // "nobody" must reach the game, its assets and the script.
    std::optional<Child> probe = Spawn({farmhaul, "--help"}, as);
    std::string ignored;
    if (!probe || WaitExit(*probe, ignored) != 0) {
      std::printf("cannot run the game as nobody here: skipped\n");
      return kSkip;
    }
  }
  std::optional<Child> game = Spawn({farmhaul, "--headless", "--seed", "1", "--data", data.string(), "--script",
                                     script.string()},
                                    as);
  if (!game) return Fail("cannot start the game");
  std::string log;
  const int code = WaitExit(*game, log);
  fs::permissions(data, fs::perms::owner_all, fs::perm_options::add);
  if (code != 0) return Fail("the read-only folder was not handled as a player should see it");
  if (fs::exists(data / "prefs.json")) return Fail("something was written into the read-only folder");
  return kPass;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: saves_driver kill|readonly FARMHAUL WORKDIR\n");
    return 2;
  }
  const std::string mode = argv[1];
  const std::string farmhaul = fs::absolute(argv[2]).string();
  const fs::path work = fs::absolute(argv[3]);
  fs::create_directories(work);
  ::signal(SIGPIPE, SIG_IGN);
  if (mode == "kill") return KillAfterCoin(farmhaul, work);
  if (mode == "readonly") return ReadOnlyFolder(farmhaul, work);
  std::fprintf(stderr, "unknown mode '%s'\n", mode.c_str());
  return 2;
}

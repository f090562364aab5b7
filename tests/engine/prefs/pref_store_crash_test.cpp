// A phone kills a backgrounded game without warning. Here a child process saves in a
// loop and is killed with SIGKILL at random moments; whatever is on disk afterwards
// must load, hold one consistent generation, and never be older than a save the
// child saw complete.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "tests/engine/prefs/temp_dir.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// Big enough that a save takes a while, so kills land inside writes too.
const std::string& Padding() {
  static const std::string pad(256 * 1024, 'x');
  return pad;
}

std::string BigValue(int32_t n) { return Cat(n, ":", Padding(), ":", n); }

// Child side: continue from whatever generation is on disk, report each completed
// save on `confirmFd`. Never returns.
[[noreturn]] void SaveForever(const fs::path& file, int confirmFd) {
  log::SetStderrLevel(LogLevel::Off);
  PrefStore store(file);
  if (!store.Load()) ::_exit(2);
  int32_t n = store.GetInt("n");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {  // in case the parent died
    ++n;
    store.SetInt("n", n);
    store.SetString("s", Cat("value-", n));
    store.SetFloat("f", static_cast<float>(n) * 0.5f);
    store.SetString("big", BigValue(n));
    if (!store.Save()) ::_exit(4);
    if (::write(confirmFd, &n, sizeof n) != sizeof n) ::_exit(5);
  }
  ::_exit(3);
}

// Blocks until the child has confirmed one save (or died).
void WaitForFirstSave(int readFd, int32_t* confirmed) {
  int32_t n = 0;
  if (::read(readFd, &n, sizeof n) == sizeof n) *confirmed = n;
}

void DrainConfirmations(int readFd, int32_t* confirmed) {
  int32_t n = 0;
  while (::read(readFd, &n, sizeof n) == sizeof n) *confirmed = std::max(*confirmed, n);
}

TEST(PrefStoreCrashTest, KilledSavesLeaveAConsistentFile) {
  log::SetStderrLevel(LogLevel::Off);
  test::TempDir dir;
  const fs::path file = dir / "prefs.json";
  fs::path tmp = file;
  tmp += ".tmp";
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> delayUs(0, 20'000);

  constexpr int kRounds = 60;
  int32_t confirmed = 0;  // highest generation a child saw saved; 0 = none yet
  int killedMidWrite = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(Cat("round ", round));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      SaveForever(file, fds[1]);
    }
    ::close(fds[1]);
    if (round == 0) {
      WaitForFirstSave(fds[0], &confirmed);
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the saver stopped on its own, exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    DrainConfirmations(fds[0], &confirmed);
    ::close(fds[0]);
    if (fs::exists(tmp)) ++killedMidWrite;

    log::Clear();
    PrefStore store(file);
    ASSERT_TRUE(store.Load()) << (log::Lines().empty() ? "" : log::Lines().back().text);
    if (confirmed == 0) continue;
    ASSERT_TRUE(store.HasKey("n"));
    const int32_t n = store.GetInt("n");
    EXPECT_GE(n, confirmed);
    EXPECT_EQ(store.GetString("s"), Cat("value-", n));
    EXPECT_EQ(store.GetFloat("f"), static_cast<float>(n) * 0.5f);
    EXPECT_TRUE(store.GetString("big") == BigValue(n)) << "large value from another generation";
    EXPECT_FALSE(fs::exists(tmp)) << "Load removes the leftover";
  }
  EXPECT_GT(confirmed, 0);
  EXPECT_FALSE(fs::exists(fs::path(file) += ".corrupt"));
  std::cout << "[ info ] " << kRounds << " kills, " << killedMidWrite << " inside a save, last generation "
            << confirmed << "\n";
  log::SetStderrLevel(LogLevel::Info);
}

}  // namespace
}  // namespace eng

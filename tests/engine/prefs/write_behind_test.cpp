// The store's write-behind: changes reach the file on the writer thread once the
// oldest one is half a second old, coalesced, one write at a time, and failures
// are reported without flooding the log.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/core/log.h"
#include "engine/prefs/atomic_file.h"
#include "engine/prefs/pref_format.h"
#include "engine/prefs/pref_store.h"
#include "engine/prefs/pref_writer.h"
#include "tests/engine/prefs/temp_dir.h"

namespace eng {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteBytes;

// Counts matches instead of stopping at the first, so a test can require that a repeated failure
// was logged exactly once.
int ErrorsContaining(std::string_view needle) {
  int n = 0;
  for (const LogLine& line : log::Lines()) {
    if (line.level == LogLevel::Error && line.text.find(needle) != std::string::npos) ++n;
  }
  return n;
}

// Holds every background write in flight until released.
class Gate {
 public:
  // The hook keeps a pointer to this gate, so the gate must outlive the store. Tests declare it
  // first, because locals are destroyed in reverse order.
  std::function<void()> Hook() {
    return [this] {
      // Counted before blocking, so WaitEntered can return while the write is still held.
      entered_.fetch_add(1);
      std::unique_lock lock(m_);
      // The predicate covers spurious wakeups and an Open that came before the wait. open_ is not
      // reset, so later writes pass straight through.
      cv_.wait(lock, [this] { return open_; });
    };
  }
  void Open() {
    {
      // Without the lock, open_ could change between the waiter's check and its sleep, and the
      // notification would be missed.
      std::lock_guard lock(m_);
      open_ = true;
    }
    cv_.notify_all();
  }
  // Waits (briefly) until the writer thread reached the hook `n` times.
  bool WaitEntered(int n) {
    // At most 2000 sleeps of a millisecond, so a write that does not start fails the test instead
    // of hanging it.
    for (int i = 0; i < 2000 && entered_.load() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return entered_.load() >= n;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
  std::atomic<int> entered_{0};
};

// Tests move time by hand: Update is given the clock in seconds, and WaitForWrites lets the writer
// thread finish, so no test has to sleep through the real delay.
class WriteBehindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::Clear();
    log::SetStderrLevel(LogLevel::Off);
  }
  void TearDown() override { log::SetStderrLevel(LogLevel::Info); }

  // Reads through a separate store, so the answer comes from the file. An absent file loads too
  // and gives nullopt, which then differs from the expected value.
  std::optional<PrefValue> OnDisk(std::string_view key) {
    PrefStore disk(file);
    EXPECT_TRUE(disk.Load());
    return disk.Get(key);
  }

  TempDir dir;
  fs::path file = dir / "prefs.json";
};

TEST_F(WriteBehindTest, ChangeReachesFileHalfASecondLater) {
  PrefStore store(file);
  store.EnableWriteBehind();
  // The change is made after this call and so dates from 10.0: 10.49 is too early, 10.5 is exactly
  // half a second later.
  store.Update(10.0);
  store.SetInt("coin", 500);
  store.Update(10.49);
  store.WaitForWrites();
  EXPECT_EQ(store.writesStarted(), 0u);
  EXPECT_FALSE(fs::exists(file));
  store.Update(10.5);
  store.WaitForWrites();
  EXPECT_EQ(store.writesStarted(), 1u);
  EXPECT_EQ(OnDisk("coin"), PrefValue(int32_t{500}));
  EXPECT_FALSE(store.dirty());
  EXPECT_FALSE(fs::exists(AtomicTempPath(file)));
}

// The writer copies each snapshot into the previous one's storage: every write
// must still hold exactly the snapshot it was given, whatever changed between.
TEST_F(WriteBehindTest, EachWriteHoldsItsWholeSnapshot) {
  const std::string longText(100, 'x');
  const PrefMap snapshots[] = {
      {{"coin", int32_t{1}}, {"name", std::string("a much longer player name")}, {"volume", 0.5f}},
      {{"coin", int32_t{2}}, {"name", std::string("short")}, {"volume", 0.25f}},        // same keys
      {{"coin", int32_t{3}}, {"name", longText}, {"volume", std::string("loud")}},      // a value changes kind
      {{"coin", int32_t{4}}, {"level", int32_t{7}}, {"name", longText}, {"volume", 1.f}},  // a key added
      {{"coin", int32_t{5}}, {"volume", 1.f}},                                         // keys removed
      {{"coins", int32_t{6}}, {"volume", 1.f}},                                        // a key renamed
      {},
  };
  // One writer serves the whole loop, since reusing its storage between writes is what is being
  // tested.
  PrefWriter writer;
  for (const PrefMap& snapshot : snapshots) {
    ASSERT_TRUE(writer.Start(file, snapshot, 1));
    // No gate holds the first write, so the refusal is expected however far the writer thread has
    // got.
    EXPECT_FALSE(writer.Start(file, {}, 2)) << "one write at a time";
    writer.WaitIdle();
    const std::optional<PrefWriteOutcome> outcome = writer.TakeOutcome();
    ASSERT_TRUE(outcome && outcome->result.ok);
    std::string why;
    const std::optional<PrefMap> disk = pref_format::Decode(test::ReadBytes(file), &why);
    ASSERT_TRUE(disk) << why;
    // Comparing whole maps also catches leftovers, such as name surviving into the fifth snapshot.
    EXPECT_EQ(*disk, snapshot);
  }
}

TEST_F(WriteBehindTest, ChangesWithinTheDelayShareOneWrite) {
  PrefStore store(file);
  store.EnableWriteBehind();
  // The last Update here is at 0.49, when the first change, made at 0.0, is still too young to
  // start a write.
  for (int i = 0; i < 50; ++i) {
    store.Update(i * 0.01);
    store.SetInt("coin", i);
    store.SetFloat("MusicVolume", static_cast<float>(i) / 50.f);
  }
  // The delay runs from the oldest change, although the newest is just 0.01 s old. One write takes
  // the final values of both keys, and the Update at 0.6 finds nothing left.
  store.Update(0.5);
  store.WaitForWrites();
  store.Update(0.6);
  store.WaitForWrites();
  EXPECT_EQ(store.writesStarted(), 1u);
  EXPECT_EQ(OnDisk("coin"), PrefValue(int32_t{49}));
  EXPECT_EQ(OnDisk("MusicVolume"), PrefValue(49.f / 50.f));
}

TEST_F(WriteBehindTest, NothingChangedNothingWritten) {
  PrefStore store(file);
  store.EnableWriteBehind();
  store.SetInt("coin", 1);
  store.Update(1.0);
  store.WaitForWrites();
  store.SetInt("coin", 1);  // the same value is no change
  for (double t = 1.0; t < 5.0; t += 0.25) store.Update(t);
  store.WaitForWrites();
  EXPECT_EQ(store.writesStarted(), 1u);
}

TEST_F(WriteBehindTest, ChangeDuringAWriteGoesNext) {
  Gate gate;
  PrefStore store(file);
  // EnableWriteBehind is not called here: setting the hook is enough for Update to start
  // background writes.
  store.SetBeforeBackgroundWriteForTest(gate.Hook());
  store.SetInt("a", 1);
  store.Update(0.5);
  ASSERT_TRUE(gate.WaitEntered(1));
  // The write in flight already has its copy of the store and waits at the gate, so b cannot be
  // part of it.
  store.SetInt("b", 2);
  for (double t = 0.6; t < 3.0; t += 0.1) store.Update(t);
  EXPECT_EQ(store.writesStarted(), 1u) << "a second write started while one was in flight";
  gate.Open();
  store.WaitForWrites();
  // A finished write may clear just the changes it contained. If it cleared dirty outright, b
  // would not be written.
  EXPECT_TRUE(store.dirty()) << "b came after the copy";
  store.Update(3.0);
  store.WaitForWrites();
  EXPECT_EQ(store.writesStarted(), 2u);
  EXPECT_EQ(OnDisk("a"), PrefValue(int32_t{1}));
  EXPECT_EQ(OnDisk("b"), PrefValue(int32_t{2}));
  EXPECT_FALSE(store.dirty());
}

// Save, Load and SetFile wait for the write in flight: never two writes at once,
// and no read of a file that is being replaced.
TEST_F(WriteBehindTest, ExplicitCallsWaitForTheWriteInFlight) {
  struct Case {
    const char* name;
    void (*call)(PrefStore&, const fs::path& other);
  };
  const Case cases[] = {
      {"Save", [](PrefStore& s, const fs::path&) { EXPECT_TRUE(s.Save()); }},
      {"Load", [](PrefStore& s, const fs::path&) { EXPECT_TRUE(s.Load()); }},
      {"SetFile", [](PrefStore& s, const fs::path& other) { s.SetFile(other); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file);
    Gate gate;
    PrefStore store(file);
    store.SetBeforeBackgroundWriteForTest(gate.Hook());
    store.SetInt("coin", 7);
    store.Update(1.0);
    ASSERT_TRUE(gate.WaitEntered(1));
    // Newer than the copy in flight. It is not checked below because its fate depends on the call:
    // Save writes it, Load replaces it with the file's contents.
    store.SetInt("later", 8);
    std::atomic<bool> released{false};
    // The tested call blocks this thread, so another one has to open the gate. The pause gives a
    // call that fails to wait the time to return early and be caught.
    std::thread opener([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      // Set before Open: the other way round, a call that waited correctly could return before the
      // flag was set.
      released = true;
      gate.Open();
    });
    c.call(store, dir / "other.json");
    EXPECT_TRUE(released.load()) << c.name << " returned while the write was in flight";
    opener.join();
    EXPECT_EQ(OnDisk("coin"), PrefValue(int32_t{7}));
    EXPECT_FALSE(fs::exists(AtomicTempPath(file)));
  }
}

TEST_F(WriteBehindTest, SaveAfterBackgroundWriteWritesRest) {
  PrefStore store(file);
  store.EnableWriteBehind();
  store.SetInt("coin", 1);
  store.Update(0.5);
  // Whether the write is still running or just done, Save waits for it and finds nothing to add.
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(store.writesStarted(), 1u) << "the background write already held everything";
  store.SetInt("coin", 2);
  EXPECT_TRUE(store.Save());
  // Explicit saves are counted together with background ones.
  EXPECT_EQ(store.writesStarted(), 2u);
  store.Update(5.0);
  store.WaitForWrites();
  EXPECT_EQ(store.writesStarted(), 2u);
  EXPECT_EQ(OnDisk("coin"), PrefValue(int32_t{2}));
}

TEST_F(WriteBehindTest, DestroyedStoreFinishesItsWrite) {
  Gate gate;
  {
    PrefStore store(file);
    store.SetBeforeBackgroundWriteForTest(gate.Hook());
    store.SetInt("coin", 3);
    store.Update(0.5);
    ASSERT_TRUE(gate.WaitEntered(1));
    // Has to happen inside the scope: the store's destructor waits for the write and would block
    // on a closed gate.
    gate.Open();
  }
  EXPECT_EQ(OnDisk("coin"), PrefValue(int32_t{3}));
}

TEST_F(WriteBehindTest, FailingFolderLoggedOnceRecovers) {
  WriteBytes(dir / "blocker", "a plain file where the folder should be");
  const fs::path blocked = dir / "blocker" / "prefs.json";
  PrefStore store(blocked);
  store.EnableWriteBehind();
  store.SetInt("coin", 9);
  store.Update(0.5);
  store.WaitForWrites();
  ASSERT_TRUE(store.writeProblem().has_value());
  EXPECT_EQ(store.writeProblem()->error, ENOTDIR);
  EXPECT_EQ(store.writeProblem()->file, blocked);
  EXPECT_TRUE(store.dirty());
  EXPECT_EQ(ErrorsContaining(blocked.string()), 1);

  // 3.5 s after the failed attempt at 0.5 there is no retry yet. At 5.5, five seconds after it,
  // the second attempt starts.
  store.Update(4.0);
  store.WaitForWrites();
  EXPECT_EQ(store.writesStarted(), 1u) << "retries wait a few seconds";
  store.Update(5.5);
  store.WaitForWrites();
  EXPECT_EQ(store.writesStarted(), 2u);
  EXPECT_EQ(ErrorsContaining(blocked.string()), 1) << "the same failure is logged once";

  // With the plain file gone the folder can be created, and 11.0 is again past the wait counted
  // from 5.5.
  fs::remove(dir / "blocker");
  store.Update(11.0);
  store.WaitForWrites();
  EXPECT_FALSE(store.writeProblem().has_value());
  EXPECT_FALSE(store.dirty());
  EXPECT_TRUE(log::Contains("saved to " + blocked.string() + " again"));
  PrefStore disk(blocked);
  ASSERT_TRUE(disk.Load());
  EXPECT_EQ(disk.GetInt("coin"), 9);
}

TEST_F(WriteBehindTest, FailedSaveIsAProblemUntilAWriteWorks) {
  WriteBytes(dir / "blocker", "x");
  PrefStore store(dir / "blocker" / "prefs.json");
  store.SetInt("coin", 1);
  EXPECT_FALSE(store.Save());
  ASSERT_TRUE(store.writeProblem().has_value());
  EXPECT_EQ(store.writeProblem()->error, ENOTDIR);
  store.SetFile(file);
  // coin stayed dirty after the failure, so this call really writes, and its success clears the
  // problem even though the path is a different one.
  EXPECT_TRUE(store.Save());
  EXPECT_FALSE(store.writeProblem().has_value());
}

TEST_F(WriteBehindTest, WithoutWriteBehindWritesOnSave) {
  PrefStore store(file);
  store.SetInt("coin", 1);
  // The change grows almost three seconds old, far beyond the delay, yet Update alone must not
  // write it.
  for (double t = 0; t < 3; t += 0.1) store.Update(t);
  store.WaitForWrites();
  EXPECT_FALSE(store.writeBehind());
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(store.writesStarted(), 0u);
}

TEST_F(WriteBehindTest, MemoryOnlyStoreNeverWrites) {
  PrefStore store;
  store.EnableWriteBehind();
  store.SetInt("coin", 1);
  for (double t = 0; t < 3; t += 0.1) store.Update(t);
  EXPECT_EQ(store.writesStarted(), 0u);
  // The change stays pending, so giving the store a file later can still save it.
  EXPECT_TRUE(store.dirty());
}

}  // namespace
}  // namespace eng

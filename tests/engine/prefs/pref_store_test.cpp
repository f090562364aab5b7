/*
 * Exercises PrefStore through its public calls and through the bytes it leaves on disk: typed
 * access in memory, round trips, when a save touches the file, and what loading does with damaged
 * input. Saved values are read back by a second store, so a value still held in memory cannot pass
 * for one that reached the file. Refused or partly read files are judged by several signs
 * together: Load's return value, the error lines in the log, and the copy kept beside the file
 * under a .corrupt name. The log is shared by the whole process, so SetUp clears it, and loops
 * that check it case by case clear it again.
 */
#include "engine/prefs/pref_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/pref_format.h"
#include "tests/engine/prefs/temp_dir.h"

namespace eng {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;
namespace fs = std::filesystem;

// The needle has to occur within one line at Error level. The same text at a lower level does not
// count, so a test using this also pins the severity.
bool LoggedError(std::string_view needle) {
  for (const LogLine& line : log::Lines()) {
    if (line.level == LogLevel::Error && line.text.find(needle) != std::string::npos) return true;
  }
  return false;
}

// Looks at lines of any level since the last clear, for cases that must stay silent.
bool LoggedAnything() { return !log::Lines().empty(); }

// Appends to the full name: prefs.json with .tmp becomes prefs.json.tmp, where replace_extension
// would give prefs.tmp.
fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
  fs::path p = file;
  p += std::string(suffix);
  return p;
}

// Inode and time together tell an untouched file from a rewritten one: a replacement by rename
// brings another inode, a write in place moves the time.
struct FileId {
  ino_t inode;
  int64_t mtimeNs;
  bool operator==(const FileId&) const = default;
};

// A failed stat is recorded as a test failure but does not stop the caller. st is zeroed first, so
// the returned id is still well defined.
FileId IdOf(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
  // Seconds are widened before the multiplication, since the product is around 10^18 for
  // present-day times and needs 64 bits.
  return FileId{st.st_ino, int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// Compares values bit for bit: a float must come back as the identical float.
::testing::AssertionResult SameValue(const std::optional<PrefValue>& got, const PrefValue& want) {
  if (!got) return ::testing::AssertionFailure() << "key missing";
  // Has to come before the std::get<float> below, which throws when the variant holds another
  // type.
  if (got->index() != want.index()) return ::testing::AssertionFailure() << "type changed";
  // Floats cannot be left to the comparison at the end: -0.f equals 0.f, so a lost sign would
  // pass, and a NaN differs from itself, so a correctly kept one would fail.
  if (const auto* f = std::get_if<float>(&want)) {
    const uint32_t a = std::bit_cast<uint32_t>(std::get<float>(*got));
    const uint32_t b = std::bit_cast<uint32_t>(*f);
    if (a != b) return ::testing::AssertionFailure() << std::hex << "float bits 0x" << a << " != 0x" << b;
    return ::testing::AssertionSuccess();
  }
  if (*got != want) return ::testing::AssertionFailure() << "value changed";
  return ::testing::AssertionSuccess();
}

// gtest builds a new fixture object per test, so no file or directory carries over from one test
// to the next.
class PrefStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::Clear();
    // Many tests provoke errors on purpose. This silences stderr, while log::Lines() goes on
    // recording for the checks.
    log::SetStderrLevel(LogLevel::Off);
  }
  // Runs after a fatal assertion in the test body too, so stderr output comes back even then.
  void TearDown() override { log::SetStderrLevel(LogLevel::Info); }

  // Saves `store` to the test file and returns a fresh store loaded from it.
  PrefStore SaveAndReload(PrefStore& store) {
    // Callers fill a store that has no file yet. Its changes are still unsaved at this point, so
    // the Save below has something to write.
    store.SetFile(file);
    EXPECT_TRUE(store.Save());
    PrefStore loaded(file);
    EXPECT_TRUE(loaded.Load());
    return loaded;
  }

  // Must stay above file: members are initialized in declaration order, and file is built from
  // dir.
  TempDir dir;
  fs::path file = dir / "prefs.json";
};

// --- typed access --------------------------------------------------------------

TEST_F(PrefStoreTest, AbsentKeysReadAsTheCallersDefault) {
  PrefStore store;
  EXPECT_EQ(store.GetInt("missing"), 0);
  EXPECT_EQ(store.GetInt("missing", -7), -7);
  EXPECT_EQ(store.GetFloat("missing"), 0.f);
  EXPECT_EQ(store.GetFloat("missing", 2.5f), 2.5f);
  EXPECT_EQ(store.GetString("missing"), "");
  EXPECT_EQ(store.GetString("missing", "fallback"), "fallback");
  EXPECT_FALSE(store.HasKey("missing"));
  // Get is how a caller tells an absent key from a stored value that happens to equal the default.
  EXPECT_FALSE(store.Get("missing").has_value());
}

TEST_F(PrefStoreTest, ReadingAnotherTypeGivesTheDefault) {
  PrefStore store;
  store.SetInt("i", 5);
  store.SetFloat("f", 1.5f);
  store.SetString("s", "text");
  // No conversion takes place between types: the int 5 read as a float gives the default 9, not
  // 5.0, and the string is not parsed.
  EXPECT_EQ(store.GetFloat("i", 9.f), 9.f);
  EXPECT_EQ(store.GetString("i", "d"), "d");
  EXPECT_EQ(store.GetInt("f", 9), 9);
  EXPECT_EQ(store.GetString("f", "d"), "d");
  EXPECT_EQ(store.GetInt("s", 9), 9);
  EXPECT_EQ(store.GetFloat("s", 9.f), 9.f);
  // The mismatched reads above must not have altered or retyped what is stored.
  EXPECT_EQ(store.GetInt("i"), 5);
  EXPECT_EQ(store.GetFloat("f"), 1.5f);
  EXPECT_EQ(store.GetString("s"), "text");
  EXPECT_FALSE(LoggedAnything());
}

TEST_F(PrefStoreTest, SettingAnotherTypeReplacesTheValue) {
  PrefStore store;
  store.SetInt("k", 1);
  store.SetString("k", "now a string");
  // A key has one value whatever its type, so the int is gone rather than kept next to the string.
  EXPECT_EQ(store.size(), 1u);
  EXPECT_TRUE(SameValue(store.Get("k"), PrefValue{std::string("now a string")}));
  EXPECT_EQ(store.GetInt("k", -1), -1);
  store.SetFloat("k", 0.25f);
  EXPECT_TRUE(SameValue(store.Get("k"), PrefValue{0.25f}));
}

TEST_F(PrefStoreTest, DeleteKeyAndDeleteAll) {
  PrefStore store;
  store.SetInt("a", 1);
  store.SetInt("b", 2);
  store.DeleteKey("a");
  // Deleting an absent key is accepted and leaves the other entries alone.
  store.DeleteKey("never there");
  EXPECT_FALSE(store.HasKey("a"));
  EXPECT_TRUE(store.HasKey("b"));
  store.DeleteAll();
  EXPECT_EQ(store.size(), 0u);
  EXPECT_EQ(store.GetInt("b", 42), 42);
}

TEST_F(PrefStoreTest, InvalidUtf8IsReplacedAndStillSaves) {
  PrefStore store(file);
  // The literal is in two pieces because a hex escape swallows the hex digits after it: written
  // together, the b of byte would become part of the escape.
  store.SetString("name", "bad\xff" "byte");
  EXPECT_TRUE(log::Contains("not valid UTF-8"));
  // The one bad byte becomes U+FFFD, encoded EF BF BD, and this already shows in memory before any
  // save.
  EXPECT_EQ(store.GetString("name"), "bad\xEF\xBF\xBD" "byte");
  store.SetInt("key\xc0", 3);  // lone lead byte in a key
  // The bytes used to set the key must still find it here. In the reloaded store it is looked up
  // under its repaired spelling.
  EXPECT_EQ(store.GetInt("key\xc0"), 3);
  ASSERT_TRUE(store.Save());
  PrefStore loaded(file);
  ASSERT_TRUE(loaded.Load());
  EXPECT_EQ(loaded.GetString("name"), "bad\xEF\xBF\xBD" "byte");
  EXPECT_EQ(loaded.GetInt("key\xEF\xBF\xBD"), 3);
}

// --- round trips ---------------------------------------------------------------

TEST_F(PrefStoreTest, EveryTypeRoundTripsThroughTheFile) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The keys describe their values. The floats are ones a text form easily loses: 0.1f and a third
  // have no exact binary value, 16777216 is 2^24, where whole numbers begin to be skipped, and the
  // NaNs differ in sign or payload bits. The string with an embedded NUL needs its length, 6 + 1 +
  // 5 = 12, or it would end at the NUL.
  const std::vector<std::pair<std::string, PrefValue>> cases = {
      {"int zero", int32_t{0}},
      {"int negative", int32_t{-1}},
      {"int min", std::numeric_limits<int32_t>::min()},
      {"int max", std::numeric_limits<int32_t>::max()},
      {"float zero", 0.f},
      {"float negative zero", -0.f},
      {"float tenth", 0.1f},
      {"float third", 1.f / 3.f},
      {"float whole", 16777216.f},
      {"float max", std::numeric_limits<float>::max()},
      {"float lowest", std::numeric_limits<float>::lowest()},
      {"float min normal", std::numeric_limits<float>::min()},
      {"float denormal", std::numeric_limits<float>::denorm_min()},
      {"float inf", std::numeric_limits<float>::infinity()},
      {"float -inf", -std::numeric_limits<float>::infinity()},
      {"float nan", nan},
      {"float -nan", -nan},
      {"float nan payload", std::bit_cast<float>(0x7fa00001u)},
      {"string empty", std::string()},
      {"string plain", std::string("hello")},
      {"string newlines", std::string("line 1\nline 2\r\n")},
      {"string quotes", std::string("say \"hi\" \\ back\\slash")},
      {"string controls", std::string("tab\tbell\a\x1f")},
      {"string nul", std::string("before\0after", 12)},
      {"string unicode", std::string("tr\xc3\xa4" "ctor \xf0\x9f\x9a\x9c \xe0\xa4\x95")},
      {"string json-like", std::string("{\"int\": 5}, \"x\"")},
      {"", std::string("empty key")},
      {"key\nwith \"quotes\" and \xc3\xa9", int32_t{7}},
  };
  PrefStore store;
  for (const auto& [key, value] : cases) {
    // The init-capture gives the lambda a reference to the structured binding, because not every
    // compiler accepts capturing one implicitly.
    std::visit([&, &key = key](const auto& v) {
      using T = std::decay_t<decltype(v)>;
      // With a plain if, the three branches would have to compile for each type, and SetInt cannot
      // take a string.
      if constexpr (std::is_same_v<T, int32_t>) store.SetInt(key, v);
      else if constexpr (std::is_same_v<T, float>) store.SetFloat(key, v);
      else store.SetString(key, v);
    }, value);
  }
  PrefStore loaded = SaveAndReload(store);
  // Catches keys that merged or were added on the way, which looking up the expected keys alone
  // would not fully show.
  EXPECT_EQ(loaded.size(), cases.size());
  for (const auto& [key, value] : cases) {
    EXPECT_TRUE(SameValue(loaded.Get(key), value)) << "key: " << key;
  }
}

TEST_F(PrefStoreTest, RandomFloatBitPatternsRoundTripExactly) {
  // The seed is fixed and the standard defines the generator's sequence, so a failure repeats with
  // the same bit patterns.
  std::mt19937 rng(20240611);
  std::vector<float> values;
  PrefStore store;
  for (int i = 0; i < 20000; ++i) {
    // Drawing bits rather than numbers reaches denormals, infinities and NaNs. The exponent bits
    // are all ones in 1 of 256 patterns, so about 78 of the 20000 are infinite or NaN.
    const float f = std::bit_cast<float>(static_cast<uint32_t>(rng()));
    values.push_back(f);
    store.SetFloat(Cat("f", i), f);
  }
  PrefStore loaded = SaveAndReload(store);
  // Counted so that a systematic break gives one failure line, not thousands.
  int mismatches = 0;
  for (int i = 0; i < 20000; ++i) {
    if (!SameValue(loaded.Get(Cat("f", i)), PrefValue{values[static_cast<std::size_t>(i)]})) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(PrefStoreTest, FileIsReadableAndHandEditsLoad) {
  PrefStore store(file);
  store.SetFloat("volume", 0.8f);
  store.SetInt("coins", 120);
  ASSERT_TRUE(store.Save());
  const std::string text = ReadBytes(file);
  // 0.8f is really about 0.80000001192. The file has to show the short form, which must still read
  // back as the same float.
  EXPECT_NE(text.find("\"volume\": {\"float\": 0.8}"), std::string::npos) << text;
  EXPECT_NE(text.find("\"coins\": {\"int\": 120}"), std::string::npos) << text;

  // A float entry may be a whole number, the words inf and -inf, or a string of hex bits:
  // 0x80000000 has just the sign bit set, which is -0.f. In this raw string \n stays two
  // characters, so the newline checked below comes from the JSON escape.
  WriteBytes(file, R"({"format": "farmhaul-prefs", "version": 1, "prefs": {
      "a": {"float": 3}, "b": {"float": "inf"}, "c": {"float": "-inf"}, "d": {"float": "0x80000000"},
      "e": {"string": "two\nlines"}, "f": {"int": -2147483648}, "g": {"float": 3.4028235e38}}})");
  PrefStore edited(file);
  ASSERT_TRUE(edited.Load());
  EXPECT_TRUE(SameValue(edited.Get("a"), PrefValue{3.f}));
  EXPECT_TRUE(SameValue(edited.Get("b"), PrefValue{std::numeric_limits<float>::infinity()}));
  EXPECT_TRUE(SameValue(edited.Get("c"), PrefValue{-std::numeric_limits<float>::infinity()}));
  EXPECT_TRUE(SameValue(edited.Get("d"), PrefValue{-0.f}));
  EXPECT_EQ(edited.GetString("e"), "two\nlines");
  EXPECT_EQ(edited.GetInt("f"), std::numeric_limits<int32_t>::min());
  // As a double, 3.4028235e38 lies slightly above the largest float and rounds down to it. A range
  // check on the unrounded double would wrongly refuse it.
  EXPECT_TRUE(SameValue(edited.Get("g"), PrefValue{std::numeric_limits<float>::max()}));
}

// --- saving --------------------------------------------------------------------

TEST_F(PrefStoreTest, SaveWritesOnlyAfterAChange) {
  PrefStore store(file);
  ASSERT_TRUE(store.Load());
  EXPECT_FALSE(store.dirty());
  // True does not mean that something was written: a store without changes reports success and
  // creates no file.
  ASSERT_TRUE(store.Save());
  EXPECT_FALSE(fs::exists(file)) << "nothing changed, nothing to write";

  store.SetInt("coins", 5);
  EXPECT_TRUE(store.dirty());
  ASSERT_TRUE(store.Save());
  EXPECT_FALSE(store.dirty());
  // The saves up to the next real change must leave both the inode and the time of this file as
  // they are.
  const FileId first = IdOf(file);

  ASSERT_TRUE(store.Save());
  EXPECT_EQ(IdOf(file), first);

  // Same type and value, or removing what is not there, is no change either.
  store.SetInt("coins", 5);
  store.DeleteKey("absent");
  EXPECT_FALSE(store.dirty());
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(IdOf(file), first);

  store.SetInt("coins", 6);
  ASSERT_TRUE(store.Save());
  // Compares the inode alone, since a write in place would change the time and so pass a
  // comparison of the whole id.
  EXPECT_NE(IdOf(file).inode, first.inode) << "a real change is written through a new file";
  EXPECT_FALSE(fs::exists(WithSuffix(file, ".tmp")));
}

TEST_F(PrefStoreTest, EveryKindOfChangeMarksTheStoreDirty) {
  struct Case {
    const char* name;
    // A plain function pointer is enough as long as the lambdas in the table capture nothing.
    void (*change)(PrefStore&);
  };
  // Two cases defeat a comparison by number: -0.f equals 0.f, and the int 1 equals the float 1.
  // Both change what the file must hold, so both have to count.
  const Case cases[] = {
      {"new key", [](PrefStore& s) { s.SetInt("other", 1); }},
      {"new int value", [](PrefStore& s) { s.SetInt("i", 2); }},
      {"float zero to negative zero", [](PrefStore& s) { s.SetFloat("f", -0.f); }},
      {"new string value", [](PrefStore& s) { s.SetString("s", "b"); }},
      {"type change, same number", [](PrefStore& s) { s.SetFloat("i", 1.f); }},
      {"delete", [](PrefStore& s) { s.DeleteKey("s"); }},
      {"delete all", [](PrefStore& s) { s.DeleteAll(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The store is not loaded, so the file of the previous case does not matter: the three sets
    // are changes, and the Save leaves the store clean before the case's own change.
    PrefStore store(file);
    store.SetInt("i", 1);
    store.SetFloat("f", 0.f);
    store.SetString("s", "a");
    ASSERT_TRUE(store.Save());
    c.change(store);
    EXPECT_TRUE(store.dirty());
  }
}

TEST_F(PrefStoreTest, MemoryOnlyStoreKeepsChangesForAFile) {
  PrefStore store;
  store.SetInt("coins", 3);
  EXPECT_TRUE(store.Save());
  // Save had nowhere to write, so the change must stay pending. If dirty were cleared here, the
  // Save after SetFile would skip the write and coins would be lost.
  EXPECT_TRUE(store.dirty());
  store.SetFile(file);
  ASSERT_TRUE(store.Save());
  PrefStore loaded(file);
  ASSERT_TRUE(loaded.Load());
  EXPECT_EQ(loaded.GetInt("coins"), 3);
}

TEST_F(PrefStoreTest, SaveCreatesMissingParentDirectories) {
  // Neither a nor a/b exists yet, so two levels have to be created before the file.
  const fs::path nested = dir / "a" / "b" / "prefs.json";
  PrefStore store(nested);
  store.SetString("s", "x");
  ASSERT_TRUE(store.Save());
  PrefStore loaded(nested);
  ASSERT_TRUE(loaded.Load());
  EXPECT_EQ(loaded.GetString("s"), "x");
}

TEST_F(PrefStoreTest, FailedSaveIsLoggedAndStaysDirty) {
  // A plain file in place of the parent directory makes the save fail for any user, whereas
  // permission bits would not stop root.
  WriteBytes(dir / "not_a_dir", "plain file");
  const fs::path impossible = dir / "not_a_dir" / "prefs.json";
  PrefStore store(impossible);
  ASSERT_TRUE(store.Load()) << "no file there is an absent file";
  store.SetInt("coins", 1);
  EXPECT_FALSE(store.Save());
  // Staying dirty is what lets a later Save try again with the same change.
  EXPECT_TRUE(store.dirty());
  EXPECT_TRUE(LoggedError(impossible.string()));
}

// --- loading -------------------------------------------------------------------

TEST_F(PrefStoreTest, AbsentFileLoadsEmptyWithoutComplaint) {
  PrefStore store(file);
  // Load replaces the contents rather than merging into them: this unsaved key has to go even
  // though there is no file to read.
  store.SetInt("stale", 1);
  EXPECT_TRUE(store.Load());
  EXPECT_EQ(store.size(), 0u);
  EXPECT_FALSE(store.dirty());
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(LoggedAnything());
}

TEST_F(PrefStoreTest, LeftoverTempFileIsIgnoredAndRemoved) {
  PrefStore store(file);
  store.SetInt("coins", 9);
  ASSERT_TRUE(store.Save());
  const fs::path tmp = WithSuffix(file, ".tmp");

  // The state a kill during a save can leave: the beginning of a document under the .tmp name,
  // with the complete older file beside it.
  WriteBytes(tmp, "{\"format\": \"farmhaul-prefs\", \"vers");
  PrefStore loaded(file);
  EXPECT_TRUE(loaded.Load());
  EXPECT_EQ(loaded.GetInt("coins"), 9);
  EXPECT_FALSE(fs::exists(tmp));

  // Now the leftover stands alone. It must not be taken for the missing file, and loaded, which
  // still holds coins, has to end up empty.
  fs::remove(file);
  WriteBytes(tmp, "half a file");
  EXPECT_TRUE(loaded.Load());
  EXPECT_EQ(loaded.size(), 0u);
  EXPECT_FALSE(fs::exists(tmp));
}

// One entry per type, with a newline at the end. Tests derive damaged files from it by cutting or
// extending, so it has to be valid as it stands.
std::string ValidFileText() {
  return "{\n  \"format\": \"farmhaul-prefs\",\n  \"version\": 1,\n  \"prefs\": {\n"
         "    \"coins\": {\"int\": 120},\n    \"name\": {\"string\": \"Asha\"},\n"
         "    \"volume\": {\"float\": 0.8}\n  }\n}\n";
}

// Supplies a correct header, so a failure comes from the entries. They go in unescaped, and
// callers provide quotes and commas themselves.
std::string Document(std::string_view prefs) {
  return Cat("{\"format\": \"farmhaul-prefs\", \"version\": 1, \"prefs\": {", prefs, "}}");
}

TEST_F(PrefStoreTest, CorruptFilesAreLoggedAndKeptAside) {
  const std::string valid = ValidFileText();
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Damage to the document as a whole, where no entry is kept, unlike the single bad entries
  // further down. Strings with NUL bytes carry an explicit length so that they do not end early.
  // The 50000 brackets would exhaust the stack of a parser that recurses without a depth limit.
  const std::vector<Case> cases = {
      {"garbage bytes", std::string("\x00\xff\x13PK\x03\x04 junk\x7f", 14)},
      {"empty file", ""},
      {"whitespace only", " \n\t\n"},
      {"zero filled", std::string(512, '\0')},
      {"truncated", valid.substr(0, valid.size() / 2)},
      {"trailing garbage", valid + "x"},
      {"two documents", valid + valid},
      {"not an object", "[1, 2, 3]"},
      {"no header", "{\"prefs\": {}}"},
      {"wrong format name", "{\"format\": \"other\", \"version\": 1, \"prefs\": {}}"},
      {"future version", "{\"format\": \"farmhaul-prefs\", \"version\": 2, \"prefs\": {}}"},
      {"extra member", "{\"format\": \"farmhaul-prefs\", \"version\": 1, \"prefs\": {}, \"x\": 0}"},
      {"prefs not an object", "{\"format\": \"farmhaul-prefs\", \"version\": 1, \"prefs\": []}"},
      {"NUL and garbage after the document", valid + std::string("\0\x01garbage}", 10)},
      {"deep nesting in an entry",
       Document("\"a\": {\"int\": " + std::string(50000, '[') + std::string(50000, ']') + "}")},
      {"deep nesting in the version",
       Cat("{\"format\": \"farmhaul-prefs\", \"version\": ", std::string(50000, '['), "}")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A directory per case keeps the plain .corrupt name free. With an earlier copy present, the
    // next one would get a numbered name.
    TempDir caseDir;
    const fs::path caseFile = caseDir / "prefs.json";
    WriteBytes(caseFile, c.bytes);
    log::Clear();

    PrefStore store(caseFile);
    EXPECT_FALSE(store.Load());
    EXPECT_TRUE(LoggedError(caseFile.string()));
    EXPECT_EQ(store.size(), 0u);
    // The emptied store counts as unchanged, so a Save without a new change would not put an empty
    // file where the refused one was.
    EXPECT_FALSE(store.dirty());
    EXPECT_FALSE(fs::exists(caseFile));
    const fs::path aside = WithSuffix(caseFile, ".corrupt");
    // The file was moved, not copied: its old name is gone and the bytes are intact under the new
    // one.
    EXPECT_EQ(ReadBytes(aside), c.bytes);

    // Playing on writes a fresh file and leaves the kept copy alone.
    store.SetInt("coins", 1);
    ASSERT_TRUE(store.Save());
    PrefStore reloaded(caseFile);
    EXPECT_TRUE(reloaded.Load());
    EXPECT_EQ(reloaded.GetInt("coins"), 1);
    EXPECT_EQ(ReadBytes(aside), c.bytes);
  }
}

TEST_F(PrefStoreTest, BadEntriesDroppedRestKeptFileCopied) {
  const std::string good = "\"coin\": {\"int\": 120}, \"name\": {\"string\": \"Asha\"}";
  // Faults confined to one entry. The int cases sit just outside the range, 2147483648 being the
  // maximum plus 1, or far outside: 18446744073709551615 is 2^64 - 1, which would turn into -1 if
  // cut to 32 bits.
  const struct {
    const char* name;
    std::string bad;
  } cases[] = {
      {"entry not an object", "\"bad\": 5"},
      {"entry with two types", "\"bad\": {\"int\": 1, \"float\": 2}"},
      {"unknown type", "\"bad\": {\"bool\": true}"},
      {"int with a fraction", "\"bad\": {\"int\": 1.5}"},
      {"int as a string", "\"bad\": {\"int\": \"5\"}"},
      {"int above range", "\"bad\": {\"int\": 2147483648}"},
      {"int below range", "\"bad\": {\"int\": -2147483649}"},
      {"int far above range", "\"bad\": {\"int\": 18446744073709551615}"},
      {"float out of range", "\"bad\": {\"float\": 1e300}"},
      {"float bad word", "\"bad\": {\"float\": \"fast\"}"},
      {"float null", "\"bad\": {\"float\": null}"},
      {"string not a string", "\"bad\": {\"string\": 5}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir caseDir;
    const fs::path caseFile = caseDir / "prefs.json";
    // The bad entry comes first, so finding the other two shows that reading goes on past it.
    const std::string bytes = Document(c.bad + ", " + good);
    WriteBytes(caseFile, bytes);
    log::Clear();

    PrefStore store(caseFile);
    // False reports the damage but does not mean an empty store: the good entries are usable
    // straight away.
    EXPECT_FALSE(store.Load());
    EXPECT_EQ(store.GetInt("coin"), 120);
    EXPECT_EQ(store.GetString("name"), "Asha");
    EXPECT_FALSE(store.HasKey("bad"));
    EXPECT_TRUE(LoggedError(Cat("Preferences file ", caseFile.string(), ": dropped entry \"bad\"")));
    EXPECT_TRUE(LoggedError("had 1 bad entry; kept the other 2"));
    // The original stays where it was until the next save, and a copy is kept.
    EXPECT_EQ(ReadBytes(caseFile), bytes);
    EXPECT_EQ(ReadBytes(WithSuffix(caseFile, ".corrupt")), bytes);
    EXPECT_TRUE(store.dirty()) << "the next save rewrites the file without the bad entry";

    ASSERT_TRUE(store.Save());
    PrefStore reloaded(caseFile);
    EXPECT_TRUE(reloaded.Load());
    EXPECT_EQ(reloaded.size(), 2u);
    EXPECT_EQ(reloaded.GetInt("coin"), 120);
    // The save replaced the file but not the copy, so the dropped entry can still be found there.
    EXPECT_EQ(ReadBytes(WithSuffix(caseFile, ".corrupt")), bytes);
  }
}

TEST_F(PrefStoreTest, ManyBadEntriesLogAFewLinesAndACount) {
  std::string entries = "\"keep\": {\"int\": 1}";
  for (int i = 0; i < 300; ++i) entries += Cat(", \"bad", i, "\": {\"int\": null}");
  WriteBytes(file, Document(entries));
  PrefStore store(file);
  EXPECT_FALSE(store.Load());
  EXPECT_EQ(store.size(), 1u);
  // 300 - 290 = 10 entries are named one by one, then come the line for the other 290 and the
  // total. The limit of 15 leaves room for a few more.
  EXPECT_LE(log::Lines().size(), 15u);
  EXPECT_TRUE(LoggedError("dropped 290 more bad entries"));
  EXPECT_TRUE(LoggedError("had 300 bad entries; kept the other 1"));
}

TEST_F(PrefStoreTest, FileOverTheSizeLimitIsKeptAsideUnread) {
  // Spaces alone would be refused anyway, so the message about the length is what shows that the
  // size limit acted.
  WriteBytes(file, std::string(pref_format::kMaxBytes + 1, ' '));
  PrefStore store(file);
  EXPECT_FALSE(store.Load());
  EXPECT_TRUE(LoggedError("cannot be read (longer than 16777216 bytes)"));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(fs::file_size(WithSuffix(file, ".corrupt")), pref_format::kMaxBytes + 1);
}

TEST_F(PrefStoreTest, AddIntHoldsCountersWithinTheirRange) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int64_t kBig = std::numeric_limits<int64_t>::max();
  // A warning is due when the true sum leaves the int32 range. kMax - 1 plus 1 lands exactly on
  // kMax and stays quiet, while kMax plus 1 is held there with a warning. -kBig - 1 is the lowest
  // int64, so the deltas also cover sums that 32-bit arithmetic could not hold.
  const struct {
    std::optional<PrefValue> before;  // nullopt: absent
    int64_t delta;
    int32_t after;
    bool warned;
  } cases[] = {
      {std::nullopt, 500, 500, false},
      {int32_t{7}, -10, -3, false},
      {kMax - 1, 1, kMax, false},
      {kMax, 1, kMax, true},
      {kMax - 100, 500, kMax, true},
      {kMin + 1, -1, kMin, false},
      {kMin, -2000, kMin, true},
      {int32_t{0}, kBig, kMax, true},
      {int32_t{0}, -kBig - 1, kMin, true},
      {kMax, -kBig - 1, kMin, true},
      {1.5f, 10, 10, false},                     // another type reads as 0 and is replaced
      {std::string("12"), 10, 10, false},
  };
  for (const auto& c : cases) {
    // Needed per case: a warning left from an earlier row would fail the rows that expect none.
    log::Clear();
    PrefStore store;
    if (c.before) {
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int32_t>) {
              store.SetInt("c", v);
            } else if constexpr (std::is_same_v<T, float>) {
              store.SetFloat("c", v);
            } else {
              store.SetString("c", v);
            }
          },
          *c.before);
    }
    EXPECT_EQ(store.AddInt("c", c.delta), c.after) << c.delta;
    EXPECT_EQ(store.GetInt("c"), c.after) << c.delta;
    EXPECT_EQ(log::Contains("Counter \"c\" is held at"), c.warned) << c.delta;
  }
}

TEST_F(PrefStoreTest, FileCutShortAnywhereIsRefused) {
  const std::string valid = ValidFileText();
  // Losing only the whitespace after the closing brace loses nothing.
  const std::size_t complete = valid.rfind('}') + 1;
  int accepted = 0;
  // Covers the lengths from 0 up to one byte short of the last brace, so each prefix is an
  // unfinished document.
  for (std::size_t len = 0; len < complete; ++len) {
    WriteBytes(file, valid.substr(0, len));
    PrefStore store(file);
    if (store.Load()) ++accepted;
    // Load moved the refused file here. Removing it keeps the numbered copies from piling up over
    // the loop.
    fs::remove(WithSuffix(file, ".corrupt"));
  }
  EXPECT_EQ(accepted, 0);
  // A loader that refused everything would pass the loop, so the complete text has to load.
  WriteBytes(file, valid.substr(0, complete));
  PrefStore store(file);
  EXPECT_TRUE(store.Load());
  EXPECT_EQ(store.GetString("name"), "Asha");
}

TEST_F(PrefStoreTest, EachCorruptionKeepsItsOwnCopy) {
  const std::vector<std::string> bad = {"first bad", "second bad", "third bad"};
  for (const std::string& bytes : bad) {
    // The previous Load moved the file away, so this creates a new one under the same name.
    WriteBytes(file, bytes);
    PrefStore store(file);
    EXPECT_FALSE(store.Load());
  }
  // The oldest copy keeps the plain name and later ones are numbered, so no copy overwrites
  // another.
  EXPECT_EQ(ReadBytes(WithSuffix(file, ".corrupt")), bad[0]);
  EXPECT_EQ(ReadBytes(WithSuffix(file, ".corrupt.1")), bad[1]);
  EXPECT_EQ(ReadBytes(WithSuffix(file, ".corrupt.2")), bad[2]);
}

TEST_F(PrefStoreTest, UnreadableFileIsKeptAside) {
  fs::create_directory(file);  // a directory where the file should be
  // Content inside shows afterwards that the directory was moved whole, not emptied or deleted.
  WriteBytes(file / "inside", "keep me");
  PrefStore store(file);
  EXPECT_FALSE(store.Load());
  EXPECT_TRUE(LoggedError(file.string()));
  EXPECT_EQ(ReadBytes(WithSuffix(file, ".corrupt") / "inside"), "keep me");
  // Moving the directory freed the name, so a regular file can be written there.
  store.SetInt("coins", 2);
  EXPECT_TRUE(store.Save());
}

}  // namespace
}  // namespace eng

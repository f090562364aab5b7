// The stored colour and position records: bytes, Base64 text, the read checks
// in their order with their log lines, and random records that must never crash.
#include "engine/prefs/float_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"

namespace eng::records {
namespace {

using Bytes = std::vector<uint8_t>;

class RecordTest : public ::testing::Test {
 protected:
  RecordTest() {
    log::SetStderrLevel(LogLevel::Off);
    log::Clear();
  }
  ~RecordTest() override { log::SetStderrLevel(LogLevel::Info); }
  static std::vector<std::string> Errors() {
    std::vector<std::string> out;
    for (const LogLine& l : log::Lines()) {
      if (l.level == LogLevel::Error) out.push_back(l.text);
    }
    return out;
  }
};

TEST_F(RecordTest, OpaqueRedBytesAndText) {
  const float red[4] = {1.f, 0.f, 0.f, 1.f};
  const Bytes expected = {0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00,
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F};
  EXPECT_EQ(FloatRecordBytes(red), expected);
  const std::string text = EncodeFloats(red);
  EXPECT_EQ(text, "AAAAgD8AAAAAAAAAAAAAgD8=");
  EXPECT_EQ(text.size(), 24u);
  const float pos[3] = {1.5f, -2.f, 3.f};
  EXPECT_EQ(EncodeFloats(pos), "AAAAwD8AAADAAABAQA==");
  EXPECT_EQ(EncodeFloats(pos).size(), 20u);
}

TEST_F(RecordTest, StoreWritesAndReadsBothRecordKinds) {
  PrefStore store;
  SetColor(store, "CarColor", Color(1, 0, 0, 1));
  EXPECT_EQ(store.GetString("CarColor"), "AAAAgD8AAAAAAAAAAAAAgD8=");
  EXPECT_EQ(GetColor(store, "CarColor"), Color(1, 0, 0, 1));
  SetColor(store, "DecalColor", Color(0.2f, 0.4f, 0.6f, 0.5f));
  EXPECT_EQ(GetColor(store, "DecalColor"), Color(0.2f, 0.4f, 0.6f, 0.5f));  // bit for bit
  SetPosition(store, "satvalKnob", Vec3(12.5f, 200.f, 0.f));
  EXPECT_EQ(GetPosition(store, "satvalKnob"), Vec3(12.5f, 200.f, 0.f));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(RecordTest, Base64MatchesTheStandardVectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, encoded] : vectors) {
    const std::string p(plain);
    const Bytes bytes(p.begin(), p.end());
    EXPECT_EQ(Base64Encode(bytes), encoded);
    Bytes back;
    ASSERT_TRUE(Base64Decode(encoded, back)) << encoded;
    EXPECT_EQ(back, bytes) << encoded;
  }
  // "+" and "/" are the last two letters of the alphabet.
  const Bytes high = {0xFB, 0xFF, 0xBF};
  EXPECT_EQ(Base64Encode(high), "+/+/");
}

TEST_F(RecordTest, Base64RefusesWhatIsNotStrictlyBase64) {
  for (const char* bad : {"Zg=", "Z===", "Zg==Zg==", "Zm9v!A==", "Zm 9v", "Zm9v\n", "====", "Zm-_", "Zg=a"}) {
    Bytes out;
    EXPECT_FALSE(Base64Decode(bad, out)) << bad;
  }
}

// The checks of a read, in order; each row's text is what the store holds
// under "CarColor".
TEST_F(RecordTest, ColourReadChecksRunInOrderWithTheirLogs) {
  struct Case {
    const char* what;
    const char* text;
    ReadStatus status;
    const char* error;  // nullptr: no error line
  };
  const Case cases[] = {
      {"opaque red", "AAAAgD8AAAAAAAAAAAAAgD8=", ReadStatus::Ok, nullptr},
      {"7 as kind byte", "BwAAgD8AAAAAAAAAAAAAgD8=", ReadStatus::WrongKind, "CarColor is not a Float array"},
      {"13 bytes: three floats", "AAAAgD8AAAAAAAAAAA==", ReadStatus::TooShort, nullptr},
      {"16 bytes", "AAAAgD8AAAAAAAAAAAAAAA==", ReadStatus::BadLength, "Corrupt preference file for CarColor"},
      // The length is checked before the kind: a bad length with kind 7 is corrupt.
      {"12 bytes with kind 7", "BwAAgD8AAAAAAQID", ReadStatus::BadLength, "Corrupt preference file for CarColor"},
      {"empty text", "", ReadStatus::BadLength, "Corrupt preference file for CarColor"},
      {"not Base64", "red, please", ReadStatus::NotBase64, "Corrupt preference file for CarColor (not Base64 text)"},
      {"NaN red", "AAAAwH8AAAAAAAAAAAAAgD8=", ReadStatus::NotFinite, "CarColor holds a value that is not a finite number"},
      {"infinite red", "AAAAgH8AAAAAAAAAAAAAgD8=", ReadStatus::NotFinite, "CarColor holds a value that is not a finite number"},
  };
  for (const Case& c : cases) {
    log::Clear();
    ReadStatus status{};
    const Color got = ColorFromText("CarColor", c.text, &status);
    EXPECT_EQ(status, c.status) << c.what << ": " << ToString(status);
    if (c.status == ReadStatus::Ok) {
      EXPECT_EQ(got, Color(1, 0, 0, 1)) << c.what;
    } else {
      EXPECT_EQ(got, Color(0, 0, 0, 0)) << c.what;
    }
    const auto errors = Errors();
    if (c.error) {
      ASSERT_EQ(errors.size(), 1u) << c.what;
      EXPECT_EQ(errors[0], c.error) << c.what;
    } else {
      EXPECT_TRUE(errors.empty()) << c.what << ": " << (errors.empty() ? "" : errors[0]);
    }
  }
}

TEST_F(RecordTest, ExtraFloatsIgnoredPositionsNeedThree) {
  // Five floats: the colour takes the first four.
  EXPECT_EQ(ColorFromText("CarColor", "AAAAgD4AAAA/AABAPwAAgD8AABBB"), Color(0.25f, 0.5f, 0.75f, 1.f));
  // Three floats are a whole position but too few for a colour.
  EXPECT_EQ(PositionFromText("satvalKnob", "AAAAwD8AAADAAABAQA=="), Vec3(1.5f, -2.f, 3.f));
  ReadStatus status{};
  EXPECT_EQ(PositionFromText("satvalKnob", "AAAAAAA=", &status), Vec3(0.f));  // one float
  EXPECT_EQ(status, ReadStatus::TooShort);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(RecordTest, AbsentIsSilentOtherTypesAreCorrupt) {
  PrefStore store;
  ReadStatus status{};
  EXPECT_EQ(GetColor(store, "CarColor", &status), Color(0, 0, 0, 0));
  EXPECT_EQ(status, ReadStatus::Absent);
  EXPECT_EQ(GetPosition(store, "satvalKnob", &status), Vec3(0.f));
  EXPECT_EQ(status, ReadStatus::Absent);
  EXPECT_TRUE(Errors().empty());
  // An int under the key reads as empty text, which has not even a kind byte.
  store.SetInt("CarColor", 3);
  EXPECT_EQ(GetColor(store, "CarColor", &status), Color(0, 0, 0, 0));
  EXPECT_EQ(status, ReadStatus::BadLength);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "Corrupt preference file for CarColor");
}

// Random stored texts, in the suite for a bounded number of cases: any bytes
// as Base64, mutated valid records, and raw junk. A read never crashes, and
// gives either the zero colour or the record's own finite colour.
TEST_F(RecordTest, RandomRecordsNeverCrashAndReadSafely) {
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> byte(0, 255), len(0, 40), pick(0, 3);
  const float red[4] = {1.f, 0.f, 0.f, 1.f};
  const Bytes valid = FloatRecordBytes(red);
  int ok = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    Bytes bytes;
    switch (pick(rng)) {
      case 0:  // any bytes, properly encoded
        for (int n = len(rng); n > 0; --n) bytes.push_back(static_cast<uint8_t>(byte(rng)));
        text = Base64Encode(bytes);
        break;
      case 1:  // a valid record with a few bytes changed, kept or dropped
        bytes = valid;
        for (int n = 1 + i % 3; n > 0; --n) bytes[static_cast<std::size_t>(byte(rng)) % bytes.size()] = static_cast<uint8_t>(byte(rng));
        bytes.resize(static_cast<std::size_t>(len(rng)) % (bytes.size() + 5));
        text = Base64Encode(bytes);
        break;
      case 2:  // raw text of any characters
        for (int n = len(rng); n > 0; --n) text.push_back(static_cast<char>(byte(rng)));
        break;
      default:  // valid text with one character changed
        text = EncodeFloats(red);
        text[static_cast<std::size_t>(byte(rng)) % text.size()] = static_cast<char>(byte(rng));
        break;
    }
    ReadStatus status{};
    const Color c = ColorFromText("CarColor", text, &status);
    ASSERT_TRUE(std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a)) << text;
    if (status == ReadStatus::Ok) {
      ++ok;
    } else {
      ASSERT_EQ(c, Color(0, 0, 0, 0)) << text;
    }
    log::Clear();  // keep the sink small
  }
  EXPECT_GT(ok, 0);  // some random records are valid colours
}

}  // namespace
}  // namespace eng::records

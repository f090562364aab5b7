/*
 * Turns a recorded run into lines of text and reads such lines back, refusing a damaged file with
 * one reason. On the way out, ReplayWriter joins equal frames, encodes each record with
 * EncodeRecord and feeds the finished line into a running checksum that Finish puts in the end
 * record. On the way in, Parse cuts the bytes into lines, checks their order, and hands the words
 * to LineParser and ParseInput, which bound each value. The two directions share the code tables
 * and the Escape/Unescape pair, so a change to one side's format needs the same change on the
 * other.
 */
#include "app/replay/replay_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/runner/script_runner.h"
#include "engine/core/json_input.h"
#include "engine/core/log.h"

namespace app::replay {
namespace {

using nlohmann::json;
// Also the nesting limit for the settings object of an S record.
constexpr int kHeaderDepth = 6;  // the header, the SDK settings, a format, a latency pair

// Indexed by Record::chance, so the order is part of the meaning: moving a name would make
// existing files play another outcome. It needs kChanceCount entries, because a shorter list would
// leave null pointers that the name lookup in Parse then compares.
const char* const kChanceNames[kChanceCount] = {"fill", "latency", "display", "network", "revenue"};

// Pairs an input kind with the word that starts its line; writer and reader both search the same
// table.
struct InputCode {
  eng::InputKind kind;
  const char* code;
};
// The codes must differ from one another and from the record letters H, f, z, d, o, S, k and E.
// Parse tests those letters first and looks here last, so an input that shared one would be read
// as the other record.
const InputCode kInputCodes[] = {
    {eng::InputKind::PointerDown, "pd"}, {eng::InputKind::PointerMove, "pm"}, {eng::InputKind::PointerUp, "pu"},
    {eng::InputKind::PointerCancel, "pc"}, {eng::InputKind::CancelAllPointers, "px"}, {eng::InputKind::Scroll, "sc"},
    {eng::InputKind::SliderStep, "ss"},
    {eng::InputKind::Text, "tx"}, {eng::InputKind::Backspace, "bs"}, {eng::InputKind::Enter, "en"},
    {eng::InputKind::ClearFocus, "cf"}, {eng::InputKind::Focus, "af"}, {eng::InputKind::Pause, "ap"},
    {eng::InputKind::Quit, "aq"}, {eng::InputKind::AdClose, "ac"}, {eng::InputKind::AdReward, "ar"},
    {eng::InputKind::AdClick, "ak"}, {eng::InputKind::AdClickView, "av"}, {eng::InputKind::Command, "c"},
};

// A kind without a table entry is written as "?", which Parse refuses as an unknown record, so a
// new input kind needs its entry here before it can be replayed.
const char* CodeOf(eng::InputKind kind) {
  for (const InputCode& c : kInputCodes) {
    if (c.kind == kind) return c.code;
  }
  return "?";
}

// Without a precision, to_chars gives the shortest text that from_chars reads back to exactly the
// same value, whatever the locale. Frame lengths and axes therefore replay bit for bit. The 64
// bytes are ample for the types used here.
template <class T>
std::string Num(T v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Control bytes, the backslash and spaces at either end become \xHH, so a text
// is one line and keeps its edges through any editor.
std::string Escape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // A text of one space becomes \x20, which counts as a word. Written raw it would leave only
    // the code on the line, and the reader would take it for an empty text.
    const bool edgeSpace = c == ' ' && (i == 0 || i + 1 == s.size());
    // The backslash itself must be escaped, or a text that really holds "\x41" would come back as
    // "A". Bytes from 0x80 up pass unchanged, so UTF-8 stays readable.
    if (c < 0x20 || c == 0x7f || c == '\\' || edgeSpace) {
      // Four characters and the terminating NUL.
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reverses Escape. It takes \xHH for any byte, in either letter case, and returns nullopt for any
// other use of a backslash, including an escape cut short at the end.
std::optional<std::string> Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    // The last digit sits at i + 3 and must exist: in "\x4" the size is 4 minus one, so i = 0
    // gives 3 >= 3 and the text is refused.
    if (i + 3 >= s.size() || s[i + 1] != 'x') return std::nullopt;
    const int hi = HexDigit(s[i + 2]), lo = HexDigit(s[i + 3]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    // Skips the x and both digits; the loop's own ++i steps past the last of the four characters.
    i += 3;
  }
  return out;
}

// Splits at spaces only, and a run of them counts as one gap. The views point into `line`, so they
// are valid only as long as its bytes are.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// The text after the first `n` words and the one space that follows them.
std::string_view After(std::string_view line, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < n; ++k) {
    while (i < line.size() && line[i] == ' ') ++i;
    while (i < line.size() && line[i] != ' ') ++i;
  }
  // Drops just one space, so further spaces belong to the text. With fewer than n words the result
  // is empty.
  if (i < line.size() && line[i] == ' ') ++i;
  return line.substr(i);
}

// The whole word must be the number: "12x" stops before the end and fails, as does a value too
// large for T. from_chars accepts "inf" and "nan" for floating types, so the finite check turns
// those away.
template <class T>
bool ParseNumber(std::string_view s, T& out) {
  if (s.empty() || s.front() == '+') return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  if constexpr (std::is_floating_point_v<T>) return std::isfinite(out);
  return true;
}

// Exactly 16 digits, as Hex64 writes them, so the value cannot overflow 64 bits. A "0x" prefix is
// refused, because from_chars does not take one.
bool ParseHex64(std::string_view s, uint64_t& out) {
  if (s.size() != 16) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out, 16);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// One line with its words, plus checks that either fill `out` or put a reason naming the line into
// `why`. It keeps views, so the bytes must outlive it. The whole line is kept beside the words
// because free text may hold double spaces that the split would lose.
class LineParser {
 public:
  LineParser(std::string_view line, int lineNo) : line_(line), words_(Words(line)), lineNo_(lineNo) {}

  std::size_t size() const { return words_.size(); }
  std::string_view word(std::size_t i) const { return words_[i]; }
  std::string_view rest(std::size_t n) const { return After(line_, n); }

  // `n` includes the record's code while the message counts only values: Count(4) on "pd 640 360"
  // reports that 'pd' takes 3 values, not 2.
  bool Count(std::size_t n, std::string* why) const {
    if (words_.size() == n) return true;
    *why = eng::Cat("line ", lineNo_, ": record '", Printable(words_[0]), "' takes ", n - 1, " values, not ",
                    words_.size() - 1);
    return false;
  }
  // Both bounds are allowed values. The index is not checked, so the caller settles the word count
  // first. A number out of range has already been stored in `out` when this returns false, so the
  // caller must drop the record.
  bool Float(std::size_t i, float lo, float hi, float& out, const char* what, std::string* why) const {
    if (ParseNumber(words_[i], out) && out >= lo && out <= hi) return true;
    return Bad(what, eng::Cat("a number from ", lo, " to ", hi), why);
  }
  bool Double(std::size_t i, double lo, double hi, double& out, const char* what, std::string* why) const {
    if (ParseNumber(words_[i], out) && out >= lo && out <= hi) return true;
    return Bad(what, eng::Cat("a number from ", lo, " to ", hi), why);
  }
  bool Whole(std::size_t i, int64_t lo, int64_t hi, int64_t& out, const char* what, std::string* why) const {
    if (ParseNumber(words_[i], out) && out >= lo && out <= hi) return true;
    return Bad(what, eng::Cat("a whole number from ", lo, " to ", hi), why);
  }
  bool Flag(std::size_t i, bool& out, const char* what, std::string* why) const {
    if (words_[i] == "0" || words_[i] == "1") {
      out = words_[i] == "1";
      return true;
    }
    return Bad(what, "0 or 1", why);
  }
  // Takes everything after the first n words as one text, inner spaces included, and undoes the
  // escapes.
  bool Text(std::size_t n, std::string& out, const char* what, std::string* why) const {
    auto t = Unescape(rest(n));
    if (t) {
      out = std::move(*t);
      return true;
    }
    *why = eng::Cat("line ", lineNo_, ": the ", what, " holds a backslash that is not \\xHH");
    return false;
  }

  // Makes file content fit for a message: at most 16 bytes, with everything outside printable
  // ASCII shown as '?'.
  static std::string Printable(std::string_view s) {
    std::string out(s.substr(0, 16));
    for (char& c : out) {
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
    }
    return out;
  }

 private:
  bool Bad(const char* what, const std::string& want, std::string* why) const {
    *why = eng::Cat("line ", lineNo_, ": the ", what, " should be ", want);
    return false;
  }

  std::string_view line_;
  std::vector<std::string_view> words_;
  int lineNo_;
};

// Checks run left to right and stop at the first failure, with Count ahead of the value checks
// because those index the words directly. On false, `rec` may be half filled.
bool ParseInput(const LineParser& p, const InputCode& code, Record& rec, std::string* why) {
  using K = eng::InputKind;
  rec.kind = RecordKind::Input;
  eng::InputEvent& e = rec.input;
  e.kind = code.kind;
  constexpr float C = ReplayLimits::kMaxCoordinate;
  int64_t pointer = 0;
  switch (code.kind) {
    case K::PointerDown:
    case K::PointerMove:
    case K::PointerUp:
      if (!p.Count(4, why) || !p.Float(1, -C, C, e.x, "x position", why) || !p.Float(2, -C, C, e.y, "y position", why) ||
          !p.Whole(3, -ReplayLimits::kMaxPointer, ReplayLimits::kMaxPointer, pointer, "pointer", why)) {
        return false;
      }
      // The bounds of plus and minus 1,048,576 make the narrowing to int lossless.
      e.pointer = static_cast<int>(pointer);
      return true;
    case K::PointerCancel:
      if (!p.Count(2, why) || !p.Whole(1, -ReplayLimits::kMaxPointer, ReplayLimits::kMaxPointer, pointer, "pointer", why)) {
        return false;
      }
      e.pointer = static_cast<int>(pointer);
      return true;
    case K::Scroll:
      return p.Count(5, why) && p.Float(1, -C, C, e.x, "x position", why) && p.Float(2, -C, C, e.y, "y position", why) &&
             p.Float(3, -C, C, e.a, "wheel", why) && p.Float(4, -C, C, e.b, "wheel", why);
    case K::SliderStep:
      return p.Count(4, why) && p.Float(1, -C, C, e.x, "x position", why) && p.Float(2, -C, C, e.y, "y position", why) &&
             p.Float(3, -1, 1, e.a, "step", why);
    case K::Focus:
    case K::Pause: return p.Count(2, why) && p.Flag(1, e.flag, "flag", why);
    case K::Text:
    case K::AdClickView:
      // EncodeRecord writes an empty text as the code and one space, which splits into a single
      // word.
      if (p.size() < 2) return true;  // an empty text
      return p.Text(1, e.text, "text", why);
    case K::Command: {
      if (p.size() < 2) return true;  // an empty line of the script
      if (!p.Text(1, e.text, "text", why)) return false;
      // Only what a recording holds is played: a command that looks (a
      // screenshot writes a file wherever it is told) never came from one.
      const std::size_t start = e.text.find_first_not_of(" \t");
      // The first word of the command, after leading blanks: in "  go 3" start is 2 and the next
      // blank is at 4, giving "go". With no later blank the length is huge and substr cuts it at
      // the end of the text.
      const std::string word = start == std::string::npos ? std::string() : e.text.substr(start, e.text.find_first_of(" \t", start) - start);
      // A text of blanks only has no word and passes.
      if (!word.empty() && !IsRecordedCommand(word)) {
        *why = eng::Cat("the command '", Escape(word.substr(0, 40)), "' is not one a recording holds");
        return false;
      }
      return true;
    }
    // The remaining kinds carry no values, so anything after the code is refused.
    default: return p.Count(1, why);
  }
}

// Only "seed" is required. Another known key may be missing and then keeps the Header default, but
// one with the wrong type refuses the file. Unknown keys are ignored.
std::optional<Header> ParseHeaderJson(std::string_view text, int lineNo, std::string* why) {
  std::string reason;
  auto doc = eng::json_input::Parse(text, {ReplayLimits::kMaxHeaderBytes, kHeaderDepth}, &reason);
  if (!doc || !doc->is_object()) {
    *why = eng::Cat("line ", lineNo, ": the header is not a JSON object", reason.empty() ? "" : " (", reason,
                    reason.empty() ? "" : ")");
    return std::nullopt;
  }
  Header h;
  const json& d = *doc;
  auto str = [&](const char* key, std::string& out) {
    auto it = d.find(key);
    if (it == d.end()) return true;
    if (!it->is_string()) {
      *why = eng::Cat("line ", lineNo, ": the header's \"", key, "\" should be a text");
      return false;
    }
    out = it->get<std::string>();
    return true;
  };
  auto it = d.find("seed");
  // The JSON library marks a whole number without a minus sign as unsigned, so both -1 and 7.0 are
  // refused here.
  if (it == d.end() || !it->is_number_unsigned()) {
    *why = eng::Cat("line ", lineNo, ": the header has no \"seed\" (a whole number of at least 0)");
    return std::nullopt;
  }
  h.seed = it->get<uint64_t>();
  if (!str("start", h.startScene) || !str("scene", h.scene) || !str("host", h.host) || !str("script", h.script) || !str("prefs", h.prefs) ||
      !str("assets", h.assets)) {
    return std::nullopt;
  }
  if (auto i = d.find("clock"); i != d.end()) {
    if (!i->is_number_integer()) {
      *why = eng::Cat("line ", lineNo, ": the header's \"clock\" should be a whole number of seconds");
      return std::nullopt;
    }
    h.clock = i->get<int64_t>();
  }
  if (auto i = d.find("interactive"); i != d.end()) {
    if (!i->is_boolean()) {
      *why = eng::Cat("line ", lineNo, ": the header's \"interactive\" should be true or false");
      return std::nullopt;
    }
    h.interactive = i->get<bool>();
  }
  if (auto i = d.find("sdk"); i != d.end()) {
    if (!i->is_object()) {
      *why = eng::Cat("line ", lineNo, ": the header's \"sdk\" should be an object of advert SDK settings");
      return std::nullopt;
    }
    // Stored again as compact text, whatever spacing the file used.
    h.sdkSettings = i->dump(-1, ' ', false, json::error_handler_t::replace);
  }
  return h;
}

}  // namespace

const char* ChanceName(int chance) { return chance >= 0 && chance < kChanceCount ? kChanceNames[chance] : "?"; }

// Passing the previous result as `hash` continues the sum: Fnv1a("b", Fnv1a("a")) equals
// Fnv1a("ab"). Empty input returns `hash` unchanged, which is why Fnv1a("") serves as the starting
// value.
uint64_t Fnv1a(std::string_view bytes, uint64_t hash) {
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// Padded with zeros to 16 digits, the only length ParseHex64 accepts; the 17th byte is the NUL.
std::string Hex64(uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

std::string EncodeHeader(const Header& h) {
  json d = json::object();
  d["seed"] = h.seed;
  d["start"] = h.startScene;
  if (!h.scene.empty()) d["scene"] = h.scene;
  d["host"] = h.host;
  if (!h.script.empty()) d["script"] = h.script;
  d["interactive"] = h.interactive;
  if (!h.sdkSettings.empty()) {
    // With exceptions off, text that does not parse gives a discarded value, which is not an
    // object, so "sdk" is simply left out.
    json sdk = json::parse(h.sdkSettings, nullptr, false);
    if (sdk.is_object()) d["sdk"] = std::move(sdk);
  }
  d["prefs"] = h.prefs;
  d["assets"] = h.assets;
  d["clock"] = h.clock;
  // Dumping without indentation, with control characters escaped by JSON, keeps the header on one
  // line. The replace handler substitutes invalid UTF-8 in a string, where the default would
  // throw.
  return "H " + d.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string EncodeRecord(const Record& r) {
  switch (r.kind) {
    // A count of 1 is left out, and the reader falls back on Record's default of 1: one frame is
    // "f 0.02", three are "f 0.02 3".
    case RecordKind::Frame: return r.count == 1 ? "f " + Num(r.dt) : eng::Cat("f ", Num(r.dt), " ", r.count);
    case RecordKind::Screen: return eng::Cat("z ", Num(r.width), " ", Num(r.height));
    case RecordKind::Axes:
      return eng::Cat("d ", r.axes.source, " ", Num(r.axes.throttle), " ", Num(r.axes.brake), " ", Num(r.axes.steer), " ",
                      r.axes.handbrake ? 1 : 0);
    case RecordKind::Outcome: return eng::Cat("o ", ChanceName(r.chance), " ", Num(r.value), " ", Escape(r.unit));
    case RecordKind::Check: return eng::Cat("k ", r.frame, " ", Hex64(r.hash));
    // Written as given, with no escaping, so `sdk` must already be a JSON object on a single line.
    case RecordKind::Sdk: return "S " + r.sdk;
    case RecordKind::Input: break;
  }
  using K = eng::InputKind;
  const eng::InputEvent& e = r.input;
  const std::string code = CodeOf(e.kind);
  switch (e.kind) {
    case K::PointerDown:
    case K::PointerMove:
    case K::PointerUp: return eng::Cat(code, " ", Num(e.x), " ", Num(e.y), " ", e.pointer);
    case K::PointerCancel: return eng::Cat(code, " ", e.pointer);
    case K::Scroll: return eng::Cat(code, " ", Num(e.x), " ", Num(e.y), " ", Num(e.a), " ", Num(e.b));
    case K::SliderStep: return eng::Cat(code, " ", Num(e.x), " ", Num(e.y), " ", Num(e.a));
    case K::Focus:
    case K::Pause: return eng::Cat(code, " ", e.flag ? 1 : 0);
    case K::Text:
    case K::AdClickView:
    case K::Command: return code + " " + Escape(e.text);
    default: return code;
  }
}

namespace {

// Walks the lines once, in a fixed order: magic and version, header, records, end record. Any
// failure returns nullopt with `why` set, so no partly read replay gets out. `checkEnd` false
// drops the demands for a final newline, a matching checksum and frame count, and an end record at
// all.
std::optional<Replay> Parse(std::string_view bytes, std::string* why, bool checkEnd) {
  if (bytes.empty()) {
    *why = "the file is empty";
    return std::nullopt;
  }
  if (bytes.size() > ReplayLimits::kMaxFileBytes) {
    *why = eng::Cat("the file is larger than ", ReplayLimits::kMaxFileBytes >> 20, " MiB");
    return std::nullopt;
  }
  Replay out;
  bool sawHeader = false, sawEnd = false;
  uint64_t checksum = Fnv1a("");
  std::size_t pos = 0;
  int lineNo = 0;
  while (pos < bytes.size()) {
    std::size_t nl = bytes.find('\n', pos);
    const bool lastLine = nl == std::string_view::npos;
    if (lastLine) nl = bytes.size();
    std::string_view line = bytes.substr(pos, nl - pos);
    // Kept so that the checksum runs over the raw bytes of the line, newline included, just as
    // ReplayWriter::Line hashed them.
    const std::size_t lineStart = pos;
    pos = nl + 1;
    ++lineNo;
    if (line.size() > ReplayLimits::kMaxLineBytes) {
      *why = eng::Cat("line ", lineNo, " is longer than ", ReplayLimits::kMaxLineBytes, " bytes");
      return std::nullopt;
    }
    if (line.find('\0') != std::string_view::npos) {
      *why = eng::Cat("line ", lineNo, " holds a NUL byte");
      return std::nullopt;
    }
    // Nothing may follow the end record, not even a blank line, since the checksum would not cover
    // it.
    if (sawEnd) {
      *why = eng::Cat("line ", lineNo, ": there is more after the end record");
      return std::nullopt;
    }
    if (lineNo == 1) {
      const auto w = Words(line);
      if (w.empty() || w[0] != kMagic) {
        *why = "it is not a Farm Haul replay (the first line is not \"FHREPLAY <version>\")";
        return std::nullopt;
      }
      int64_t version = 0;
      if (w.size() != 2 || !ParseNumber(w[1], version) || version < 1) {
        *why = "its first line names no format version";
        return std::nullopt;
      }
      if (version != kFormatVersion) {
        *why = eng::Cat("it is in replay format version ", version, "; this build plays version ", kFormatVersion,
                        " only");
        return std::nullopt;
      }
      out.version = static_cast<int>(version);
      checksum = Fnv1a(bytes.substr(lineStart, lastLine ? line.size() : line.size() + 1), checksum);
      continue;
    }
    if (lastLine && !line.empty() && checkEnd) {
      // Every record ends with a newline: a last line without one was cut off.
      *why = eng::Cat("the file is truncated (line ", lineNo, " is cut off and there is no end record)");
      return std::nullopt;
    }
    if (line.empty()) {
      if (lastLine) break;
      *why = eng::Cat("line ", lineNo, " is empty");
      return std::nullopt;
    }
    LineParser p(line, lineNo);
    const std::string_view kind = p.word(0);
    if (!sawHeader) {
      if (kind != "H") {
        *why = eng::Cat("line ", lineNo, ": the header record (H) should come first");
        return std::nullopt;
      }
      auto h = ParseHeaderJson(p.rest(1), lineNo, why);
      if (!h) return std::nullopt;
      out.header = std::move(*h);
      sawHeader = true;
      checksum = Fnv1a(bytes.substr(lineStart, line.size() + 1), checksum);
      continue;
    }
    // Handled before the checksum is updated below, because the sum stored in this line covers
    // only the lines above it.
    if (kind == "E") {
      int64_t frames = 0;
      uint64_t digest = 0, sum = 0;
      if (!p.Count(4, why) || !p.Whole(1, 0, ReplayLimits::kMaxFrames, frames, "frame count", why)) return std::nullopt;
      if (!ParseHex64(p.word(2), digest) || !ParseHex64(p.word(3), sum)) {
        *why = eng::Cat("line ", lineNo, ": the end record's digest and checksum should be 16 hex digits each");
        return std::nullopt;
      }
      if (checkEnd && sum != checksum) {
        *why = "the file is damaged: its checksum does not match what it holds";
        return std::nullopt;
      }
      // out.frames was added up from the f records, so this compares the writer's own count with
      // what was read.
      if (checkEnd && frames != out.frames) {
        *why = eng::Cat("the end record counts ", frames, " frames but the file holds ", out.frames);
        return std::nullopt;
      }
      out.digest = digest;
      sawEnd = true;
      continue;
    }
    checksum = Fnv1a(bytes.substr(lineStart, line.size() + 1), checksum);
    Record rec;
    if (kind == "f") {
      rec.kind = RecordKind::Frame;
      if (p.size() != 2 && p.size() != 3) {
        *why = eng::Cat("line ", lineNo, ": a frame record is \"f SECONDS [COUNT]\"");
        return std::nullopt;
      }
      if (!p.Double(1, 0, ReplayLimits::kMaxFrameSeconds, rec.dt, "frame length", why)) return std::nullopt;
      if (p.size() == 3 && !p.Whole(2, 1, ReplayLimits::kMaxFramesPerRecord, rec.count, "frame count", why)) {
        return std::nullopt;
      }
      // Written as a subtraction so that nothing can overflow; out.frames never exceeds the
      // maximum. With 99,999,990 frames read, a record of 10 still fits and one of 11 is refused.
      if (rec.count > ReplayLimits::kMaxFrames - out.frames) {
        *why = eng::Cat("line ", lineNo, ": the replay would run more than ", ReplayLimits::kMaxFrames, " frames");
        return std::nullopt;
      }
      out.frames += rec.count;
    } else if (kind == "z") {
      rec.kind = RecordKind::Screen;
      if (!p.Count(3, why) || !p.Float(1, 1, ReplayLimits::kMaxCoordinate, rec.width, "screen width", why) ||
          !p.Float(2, 1, ReplayLimits::kMaxCoordinate, rec.height, "screen height", why)) {
        return std::nullopt;
      }
    } else if (kind == "d") {
      rec.kind = RecordKind::Axes;
      int64_t source = 0;
      if (!p.Count(6, why) || !p.Whole(1, 0, ReplayLimits::kMaxSource, source, "input source", why) ||
          !p.Float(2, -1, 1, rec.axes.throttle, "throttle", why) || !p.Float(3, 0, 1, rec.axes.brake, "brake", why) ||
          !p.Float(4, -1, 1, rec.axes.steer, "steer", why) || !p.Flag(5, rec.axes.handbrake, "handbrake", why)) {
        return std::nullopt;
      }
      rec.axes.source = static_cast<int>(source);
    } else if (kind == "o") {
      rec.kind = RecordKind::Outcome;
      if (p.size() < 3) {
        *why = eng::Cat("line ", lineNo, ": an outcome record is \"o CHANCE VALUE UNIT\"");
        return std::nullopt;
      }
      // Record's default of 0 is a real outcome, so an unknown name needs a value outside the
      // table.
      rec.chance = -1;
      for (int i = 0; i < kChanceCount; ++i) {
        if (p.word(1) == kChanceNames[i]) rec.chance = i;
      }
      if (rec.chance < 0) {
        *why = eng::Cat("line ", lineNo, ": '", LineParser::Printable(p.word(1)), "' is not an advert outcome");
        return std::nullopt;
      }
      if (!p.Double(2, -1e9, 1e9, rec.value, "outcome", why)) return std::nullopt;
      // The unit may be absent, as an empty one is written as nothing, and it may contain spaces,
      // since it runs to the end of the line.
      if (p.size() > 3 && !p.Text(3, rec.unit, "unit", why)) return std::nullopt;
    } else if (kind == "S") {
      rec.kind = RecordKind::Sdk;
      std::string reason;
      auto doc = eng::json_input::Parse(p.rest(1), {ReplayLimits::kMaxLineBytes, kHeaderDepth}, &reason);
      if (!doc || !doc->is_object()) {
        *why = eng::Cat("line ", lineNo, ": the SDK settings record does not hold a JSON object");
        return std::nullopt;
      }
      rec.sdk = doc->dump(-1, ' ', false, json::error_handler_t::replace);
    } else if (kind == "k") {
      rec.kind = RecordKind::Check;
      if (!p.Count(3, why) || !p.Whole(1, 0, ReplayLimits::kMaxFrames, rec.frame, "frame", why)) return std::nullopt;
      if (!ParseHex64(p.word(2), rec.hash)) {
        *why = eng::Cat("line ", lineNo, ": a check's hash should be 16 hex digits");
        return std::nullopt;
      }
    } else {
      const InputCode* code = nullptr;
      for (const InputCode& c : kInputCodes) {
        if (kind == c.code) code = &c;
      }
      if (!code) {
        *why = eng::Cat("line ", lineNo, ": '", LineParser::Printable(kind), "' is not a replay record");
        return std::nullopt;
      }
      if (!ParseInput(p, *code, rec, why)) {
        // LineParser's reasons already name the line; the refusal of a command does not, so it
        // gets its prefix here.
        if (why->rfind("line ", 0) != 0) *why = eng::Cat("line ", lineNo, ": ", *why);
        return std::nullopt;
      }
    }
    out.records.push_back(std::move(rec));
  }
  if (!sawHeader) {
    *why = "the file is truncated (it has no header)";
    return std::nullopt;
  }
  if (!sawEnd && checkEnd) {
    *why = "the file is truncated (there is no end record: the recording did not finish)";
    return std::nullopt;
  }
  return out;
}

}  // namespace

std::optional<Replay> ParseReplay(std::string_view bytes, std::string* why) { return Parse(bytes, why, true); }
std::optional<Replay> ParseReplayUnchecked(std::string_view bytes, std::string* why) { return Parse(bytes, why, false); }

// Checks the size before reading, so an oversized file is never loaded into memory. The error_code
// overload turns a missing file into a reason instead of an exception.
std::optional<Replay> ReadReplayFile(const std::filesystem::path& file, std::string* why) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    *why = "it cannot be read (" + ec.message() + ")";
    return std::nullopt;
  }
  if (size > ReplayLimits::kMaxFileBytes) {
    *why = eng::Cat("the file is larger than ", ReplayLimits::kMaxFileBytes >> 20, " MiB");
    return std::nullopt;
  }
  // Binary, as the checksum is over exact bytes and text mode on Windows would change the line
  // ends.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *why = "it cannot be opened";
    return std::nullopt;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ParseReplay(bytes, why);
}

// --- Writer ---------------------------------------------------------------------------

bool ReplayWriter::Open(const std::filesystem::path& file, const Header& header, std::string* why) {
  std::error_code ec;
  // An error here is not looked at: if the folder is still missing, opening the file fails and
  // gives the reason.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  out_.open(file, std::ios::binary | std::ios::trunc);
  if (!out_) {
    *why = "it cannot be written";
    return false;
  }
  file_ = file;
  // Only the checksum starts afresh; the frame counts and failed_ do not, so one writer serves one
  // recording.
  checksum_ = Fnv1a("");
  Line(eng::Cat(kMagic, " ", kFormatVersion));
  Line(EncodeHeader(header));
  return true;
}

// Every line the checksum covers goes through here, so that the sum and the file stay in step. A
// write error is only remembered in failed_ and comes out as the result of Finish.
void ReplayWriter::Line(const std::string& line) {
  if (!out_.is_open()) return;
  checksum_ = Fnv1a(line, checksum_);
  checksum_ = Fnv1a("\n", checksum_);
  out_ << line << '\n';
  if (!out_) failed_ = true;
}

// Writes the pending run of equal frames, if there is one. It must come before any other line, or
// an input would move ahead of the frames it followed. frames_ is left alone, since Add has
// already counted them.
void ReplayWriter::FlushFrames() {
  if (runCount_ == 0) return;
  Record r;
  r.kind = RecordKind::Frame;
  r.dt = runDt_;
  r.count = runCount_;
  Line(EncodeRecord(r));
  runCount_ = 0;
}

void ReplayWriter::Add(const Record& record) {
  if (!out_.is_open()) return;
  if (record.kind == RecordKind::Frame) {
    // Compares the bits, not the values: 0.0 and -0.0 are equal with ==, yet must replay as they
    // were. The limit is the reader's own, so after 10,000,000 equal frames the next one starts a
    // new line.
    const bool same = runCount_ > 0 && std::memcmp(&runDt_, &record.dt, sizeof(double)) == 0 &&
                      runCount_ + record.count <= ReplayLimits::kMaxFramesPerRecord;
    if (!same) {
      FlushFrames();
      runDt_ = record.dt;
    }
    runCount_ += record.count;
    frames_ += record.count;
    // Nothing is written yet. Three frames of 0.02 and then a pointer press give "f 0.02 3"
    // followed by the pd line.
    return;
  }
  FlushFrames();
  Line(EncodeRecord(record));
}

bool ReplayWriter::Finish(uint64_t digest) {
  if (!out_.is_open()) return false;
  // Has to run before the end record is built, so that checksum_ includes the last frames line.
  FlushFrames();
  const std::string end = eng::Cat("E ", frames_, " ", Hex64(digest), " ", Hex64(checksum_));
  // Written directly and not through Line, because the checksum does not cover the end record.
  out_ << end << '\n';
  // Pushes out buffered data first, so that an error such as a full disk shows in the stream state
  // tested next.
  out_.flush();
  const bool ok = !failed_ && static_cast<bool>(out_);
  // After this the writer counts as not open: Add does nothing and a second Finish returns false.
  out_.close();
  return ok;
}

}  // namespace app::replay

// Fuzz target: the stored colour record's reader. The input is the text the
// preference store holds under a colour key, and, Base64-encoded, the record's
// raw bytes. A read either gives the zero value or finite values that write
// and read back bit for bit; it never crashes, whatever the bytes.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "engine/core/log.h"
#include "engine/prefs/float_record.h"

namespace {

namespace rec = eng::records;

bool SameBits(const eng::Color& a, const eng::Color& b) {
  return std::bit_cast<uint32_t>(a.r) == std::bit_cast<uint32_t>(b.r) && std::bit_cast<uint32_t>(a.g) == std::bit_cast<uint32_t>(b.g) &&
         std::bit_cast<uint32_t>(a.b) == std::bit_cast<uint32_t>(b.b) && std::bit_cast<uint32_t>(a.a) == std::bit_cast<uint32_t>(b.a);
}

void CheckColour(std::string_view text) {
  rec::ReadStatus status{};
  const eng::Color c = rec::ColorFromText("CarColor", text, &status);
  if (status != rec::ReadStatus::Ok) {
    if (!(c == eng::Color(0, 0, 0, 0))) std::abort();
    return;
  }
  if (!std::isfinite(c.r) || !std::isfinite(c.g) || !std::isfinite(c.b) || !std::isfinite(c.a)) std::abort();
  const float v[4] = {c.r, c.g, c.b, c.a};
  rec::ReadStatus again{};
  const eng::Color back = rec::ColorFromText("CarColor", rec::EncodeFloats(v), &again);
  if (again != rec::ReadStatus::Ok || !SameBits(back, c)) std::abort();
}

void CheckPosition(std::string_view text) {
  rec::ReadStatus status{};
  const eng::Vec3 p = rec::PositionFromText("satvalKnob", text, &status);
  if (status != rec::ReadStatus::Ok && p != eng::Vec3(0.f)) std::abort();
  if (status == rec::ReadStatus::Ok && (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::log::SetStderrLevel(eng::LogLevel::Off);
  eng::log::SetCapacity(64);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckColour(text);
  CheckPosition(text);
  // The same bytes as a record behind valid Base64 reach the kind, length and
  // float checks directly.
  const std::string encoded = rec::Base64Encode(std::span<const uint8_t>(data, size));
  CheckColour(encoded);
  CheckPosition(encoded);
  return 0;
}

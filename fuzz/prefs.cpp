// Fuzz target: the preference file's decoder. Whatever it accepts must encode
// and decode again to the same values, bit for bit, with nothing dropped.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/prefs/pref_format.h"

namespace {

namespace pf = eng::pref_format;

bool Same(const eng::PrefMap& a, const eng::PrefMap& b) {
  if (a.size() != b.size()) return false;
  for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
    if (ia->first != ib->first || ia->second.index() != ib->second.index()) return false;
    if (const auto* f = std::get_if<float>(&ia->second)) {
      if (std::bit_cast<uint32_t>(*f) != std::bit_cast<uint32_t>(std::get<float>(ib->second))) return false;
    } else if (ia->second != ib->second) {
      return false;
    }
  }
  return true;
}

// Reasons go into log lines: they must stay short whatever the input holds.
void CheckReason(const std::string& why) {
  if (why.empty() || why.size() > 400) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::log::SetStderrLevel(eng::LogLevel::Off);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string why;
  pf::Dropped dropped;
  const std::optional<eng::PrefMap> decoded = pf::Decode(text, &why, &dropped);
  if (!decoded) {
    CheckReason(why);
    return 0;
  }
  if (dropped.reasons.size() > pf::Dropped::kListed || dropped.reasons.size() > dropped.count) std::abort();
  for (const std::string& reason : dropped.reasons) CheckReason(reason);

  const std::string again = pf::Encode(*decoded);
  std::string whyAgain;
  pf::Dropped droppedAgain;
  const std::optional<eng::PrefMap> back = pf::Decode(again, &whyAgain, &droppedAgain);
  if (!back || droppedAgain.count != 0 || !Same(*back, *decoded)) std::abort();
  return 0;
}

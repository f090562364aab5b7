#include "engine/core/process_state.h"

namespace eng {
namespace {

struct Hook {
  const char* name;
  ResetHook fn;
};

// A function-local static: hooks register during static initialisation, in
// whatever order the files' initialisers run.
std::vector<Hook>& hooks() {
  static std::vector<Hook> h;
  return h;
}

}  // namespace

bool RegisterResetHook(const char* name, ResetHook hook) {
  if (hook) hooks().push_back(Hook{name ? name : "", hook});
  return true;
}

void ResetProcessState() {
  for (const Hook& h : hooks()) h.fn();
}

std::vector<std::string> ResetHookNames() {
  std::vector<std::string> names;
  for (const Hook& h : hooks()) names.emplace_back(h.name);
  return names;
}

}  // namespace eng

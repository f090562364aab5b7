/*
 * Keeps one shared future per clip name, so a prefetch and a later request meet at the same build.
 */
#include "engine/audio/clip_cache.h"

#include <future>
#include <map>
#include <mutex>

#include "engine/audio/game_clips.h"

namespace eng::audio {
namespace {

struct Cache {
  std::mutex mutex;
  std::map<std::string, std::shared_future<ClipPtr>, std::less<>> clips;
};

Cache& cache() {
  static Cache c;
  return c;
}

// The clip's entry, started (on a worker or inline) when it is new.
std::shared_future<ClipPtr> Entry(std::string_view name, bool background) {
  Cache& c = cache();
  // Held over both lookup and insertion, so two threads cannot start the same name twice; the
  // building itself runs outside it.
  std::lock_guard<std::mutex> lock(c.mutex);
  if (auto it = c.clips.find(name); it != c.clips.end()) return it->second;
  const std::string key(name);
  // A deferred build runs in the first caller of get(). The lambda owns a copy of the name, as the
  // view may be gone by then.
  auto future = std::async(background ? std::launch::async : std::launch::deferred,
                           [key] { return BuildGameClip(key); })
                    .share();
  c.clips.emplace(key, future);
  return future;
}

}  // namespace

void PrefetchClips(const std::vector<std::string>& names) {
  for (const std::string& n : names) Entry(n, /*background=*/true);
}

ClipPtr SharedClip(std::string_view name) { return Entry(name, /*background=*/false).get(); }

}  // namespace eng::audio

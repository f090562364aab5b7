#include "app/frontend/desktop_settings.h"

namespace app::frontend {

std::unique_ptr<eng::PrefStore> OpenDesktopSettings(const std::filesystem::path& dataDir) {
  if (dataDir.empty()) return std::make_unique<eng::PrefStore>();
  auto store = std::make_unique<eng::PrefStore>(dataDir / kDesktopSettingsFile);
  store->Load();  // a corrupt file is logged and kept aside; the defaults apply
  store->EnableWriteBehind();
  return store;
}

}  // namespace app::frontend

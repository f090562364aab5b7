/*
 * Shows one customization item as locked or unlocked and records its unlock in the preference
 * store. Start settles the identifier first, then the child references, then the display, because
 * UpdateInfo needs both the key built from the identifier and the children it switches. UnlockItem
 * writes the lock value and then calls UpdateInfo, so the display is read back from the store. For
 * a rewarded item, UnlockWithRewardedVideo puts an advert in front of that step.
 */
#include "game/customization/customization_item_info.h"

#include "game/ads/max_ads_manager.h"
#include "game/foundation/pref_keys.h"

namespace game {

const char* ToString(ItemType type) {
  switch (type) {
    case ItemType::Color: return "Color";
    case ItemType::Decal: return "Decal";
    case ItemType::Shader: return "Shader";
  }
  // A value outside the enum ends up here and is named, and keyed, like a color.
  return "Color";
}

void CustomizationItemInfo::Bind(eng::TypeBuilder<CustomizationItemInfo>& t) {
  t.field("price", &CustomizationItemInfo::price)
      .field("itemID", &CustomizationItemInfo::itemID)
      .field("lockedImage", &CustomizationItemInfo::lockedImage)
      .field("priceText", &CustomizationItemInfo::priceText)
      .field("adIcon", &CustomizationItemInfo::adIcon)
      .op("GenerateUniqueID", &CustomizationItemInfo::GenerateUniqueID)
      .op("AssignChildReferences", &CustomizationItemInfo::AssignChildReferences)
      .op("UpdateInfo", &CustomizationItemInfo::UpdateInfo)
      .op("UnlockItem", &CustomizationItemInfo::UnlockItem)
      .op("DeductCoins", &CustomizationItemInfo::DeductCoins)
      .op("UnlockWithRewardedVideo", &CustomizationItemInfo::UnlockWithRewardedVideo);
}

void CustomizationItemInfo::Start() {
  if (itemID.empty()) GenerateUniqueID();
  AssignChildReferences();
  UpdateInfo();
}

void CustomizationItemInfo::GenerateUniqueID() {
  const eng::GameObject* parent = gameObject()->parent();
  // Built from names and the sibling index, so renaming or reordering objects in the scene gives a
  // new identifier, and an unlock saved under the former one is no longer found.
  itemID = eng::Cat(ToString(itemType), "_", parent ? parent->name() : std::string("Root"), "_", gameObject()->name(), "_",
                    gameObject()->siblingIndex());
  eng::LogInfo(eng::Cat("Generated ItemID: ", itemID));
}

void CustomizationItemInfo::AssignChildReferences() {
  lockedImage = gameObject()->GetChild(0);
  priceText = gameObject()->GetChild(1)->GetChild(0)->GetComponent<eng::ui::Text>();
  // Other lock types keep whatever adIcon the scene gave them, possibly none, which is why
  // UpdateInfo tests it before use.
  if (lockType == LockType::LockedWithReward) adIcon = gameObject()->GetChild(2);
}

// A generated identifier already starts with the type, so the type appears twice:
// "CustomizationItem_Decal_Decal_DecalList_Star_4". Saved unlocks depend on this exact form.
std::string CustomizationItemInfo::GetLockKey() const { return eng::Cat(LockKeyPrefix, ToString(itemType), "_", itemID); }

void CustomizationItemInfo::UpdateInfo() {
  const int lock = eng::Prefs::GetInt(GetLockKey(), 0);
  if (lock == 0) {
    lockedImage->SetActive(true);
    priceText->gameObject()->SetActive(lockType == LockType::LockedWithCoins);
    if (lockType == LockType::LockedWithReward && adIcon) adIcon->SetActive(true);
  } else if (lock == 1 || lock == 2) {
    lockedImage->SetActive(false);
    priceText->gameObject()->SetActive(false);
    if (adIcon) adIcon->SetActive(false);
  }
}

void CustomizationItemInfo::UnlockItem() {
  const std::string key = GetLockKey();
  switch (lockType) {
    case LockType::LockedWithCoins:
      // With 500 coins and a price of 200, 300 coins remain and the key becomes 1. With 100 coins
      // nothing is written and the item stays locked.
      if (CanAfford(price)) {
        DeductCoins(price);
        eng::Prefs::SetInt(key, 1);
      }
      break;
    case LockType::LockedWithReward: eng::Prefs::SetInt(key, 1); break;
    case LockType::Free: eng::Prefs::SetInt(key, 2); break;
  }
  eng::Prefs::Save();
  UpdateInfo();
}

bool CustomizationItemInfo::CanAfford(int amount) const { return eng::Prefs::GetInt(keys::kCoin, 0) >= amount; }

// Does not look at the balance first; UnlockItem calls CanAfford before it, which keeps the wallet
// from going below zero.
void CustomizationItemInfo::DeductCoins(int amount) {
  eng::Prefs::SetInt(keys::kCoin, eng::Prefs::GetInt(keys::kCoin, 0) - amount);
}

void CustomizationItemInfo::UnlockWithRewardedVideo() {
  if (lockType != LockType::LockedWithReward) {
    UnlockItem();
    return;
  }
  if (!MaxAdsManager::instance) return;  // no ad service in this scene: the item stays locked
  // The reward may come after the item's scene is gone.
  eng::Ref<CustomizationItemInfo> self(this);
  MaxAdsManager::instance->ShowRewardedVideo([self] {
    if (CustomizationItemInfo* item = self.get()) item->UnlockItem();
  });
}

}  // namespace game

#pragma once
// The lock of one item of the customization lists (a colour swatch, a decal
// or a body material). The item's identifier comes from its place in the
// screen's tree ("Decal_DecalList_Star_4") unless the scene gives one; its
// lock lives in the store under "CustomizationItem_" + type + "_" + id:
// 0 or absent locked, 1 unlocked with coins or a reward, 2 a free item
// unlocked, any other value leaves the display as the scene has it.
//
// Item tree: child 0 the lock overlay, child 1 with the price label's text on
// its child 0, and for a rewarded item child 2 the advert badge.
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/widgets.h"

namespace game {

enum class ItemType { Color = 0, Decal = 1, Shader = 2 };
enum class LockType { Free = 0, LockedWithCoins = 1, LockedWithReward = 2 };
const char* ToString(ItemType type);

class CustomizationItemInfo : public eng::Component {
  FH_COMPONENT(CustomizationItemInfo, eng::Component)
 public:
  ItemType itemType = ItemType::Color;
  LockType lockType = LockType::Free;
  int price = 0;
  std::string itemID;
  eng::Ref<eng::GameObject> lockedImage;
  eng::Ref<eng::ui::Text> priceText;
  eng::Ref<eng::GameObject> adIcon;
  static constexpr const char* LockKeyPrefix = "CustomizationItem_";

  void Start() override;

  void GenerateUniqueID();
  void AssignChildReferences();
  void UpdateInfo();
  std::string GetLockKey() const;
  void UnlockItem();
  bool CanAfford(int amount) const;
  void DeductCoins(int amount);
  // The rewarded item's button: the unlock is the reward of a rewarded video
  // (an item of another lock type unlocks at once, as UnlockItem does).
  void UnlockWithRewardedVideo();

  static void Bind(eng::TypeBuilder<CustomizationItemInfo>& t);
};

}  // namespace game

#pragma once
// The garage of a gameplay scene: the customization screen (tabs, the colour,
// material and decal lists with their locks and prices, the two colour
// pickers, decal size and opacity, the body/rims switch, objective and
// congratulations panels), the paint editor with its materials, palette and
// decals, and the showroom camera that looks at the player's tractor.
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/model/render_model.h"

namespace game {
class ChangeColor;
class CustomizationUiManager;
class GameManager;
}  // namespace game

namespace content {

struct CustomizationParts {
  game::ChangeColor* editor = nullptr;
  game::CustomizationUiManager* ui = nullptr;
  eng::GameObject* canvas = nullptr;  // shown by the openings, hidden by the way back
  eng::GameObject* camera = nullptr;  // the showroom camera, a child of the vehicle
};

// Builds the garage for `vehicle` (the showroom camera rides on it) and wires
// the controller's customization fields. The canvas starts hidden.
CustomizationParts BuildCustomizationScreen(eng::Engine& engine, game::GameManager& gm, eng::GameObject* vehicle);

// The materials of the paintable bodies, in list order: Gloss, Matte, Satin,
// Metallic, Pearl Coat (all the car-paint shader over the factory green).
std::vector<eng::MaterialPtr> BodyMaterials();
// The palette, in list order.
std::vector<eng::Color> BodyPalette();
// The decals, in list order; entry 0 is "no decal".
std::vector<std::string> DecalNames();

// Hides its object once everything built with it has woken, so the scene's
// controllers find the components below it registered.
class StartsHidden : public eng::Component {
  FH_COMPONENT(StartsHidden, eng::Component)
 public:
  void Awake() override;
};

// A tutorial's pointing hand: bobs towards what it points at.
class GarageHand : public eng::Component {
  FH_COMPONENT(GarageHand, eng::Component)
 public:
  float amplitude = 10.f;  // reference pixels
  float period = 0.8f;
  void Start() override;
  void Update() override;

 private:
  eng::Vec2 base_{0.f};
  float phase_ = 0.f;
};

// Makes a button glow while the animator on its object is enabled (the
// customization button asks to be pressed until its animation is stopped).
class AttentionPulse : public eng::Component {
  FH_COMPONENT(AttentionPulse, eng::Component)
 public:
  void Start() override;
  void Update() override;

 private:
  eng::Color base_{1, 1, 1, 1};
  float phase_ = 0.f;
};

}  // namespace content

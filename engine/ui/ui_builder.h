#pragma once
// Helpers for the content builders: each makes a UI object (with its
// children) at the placement the caller gives, in the look of docs/art.md, and
// returns the main component. Every helper opens its own build scope, so
// fields are set before anything wakes; the new objects go last among the
// parent's children (on top).
//
//   eng::ui::Canvas* canvas = MakeCanvas(engine, "Canvas");
//   auto pause = MakePanel(canvas->gameObject(), "PausePanel", "Paused");
//   eng::ui::Button* resume = MakeButton(pause.body, "Resume",
//       Placement::At({0.5f, 1.f}, {260, 96}, {0, 0}, {0.5f, 1.f}), {"Resume"});
//   resume->onClick.Add(gameManager, "Resume");
#include <cstdint>
#include <string>
#include <utility>

#include "engine/core/engine.h"
#include "engine/ui/widgets.h"

namespace eng::ui {

namespace style {

constexpr Color Rgb(uint32_t rgb, float alpha = 1.f) {
  return Color(static_cast<float>((rgb >> 16) & 0xFFu) / 255.f, static_cast<float>((rgb >> 8) & 0xFFu) / 255.f,
               static_cast<float>(rgb & 0xFFu) / 255.f, alpha);
}

// Buttons.
inline constexpr Color kPrimary = Rgb(0x43A047);
inline constexpr Color kSecondary = Rgb(0x1E88E5);
inline constexpr Color kDanger = Rgb(0xE53935);
inline constexpr Color kLocked = Rgb(0x9E9E9E);
// Panels and HUD.
inline constexpr Color kDim = Rgb(0x000000, 0.5f);       // the world behind an open panel
inline constexpr Color kShadow = Rgb(0x000000, 0.3f);
inline constexpr Color kCard = Rgb(0xFFF8E1);
inline constexpr Color kTitleBar = Rgb(0x2E7D32);
inline constexpr Color kPill = Rgb(0x000000, 0.45f);     // HUD timer and counters
inline constexpr Color kTrack = Rgb(0x000000, 0.35f);    // slider and progress bar grooves
inline constexpr Color kHandle = Rgb(0xFFFFFF);
inline constexpr Color kInputBackground = Rgb(0xFFFFFF);
inline constexpr Color kTextLight = Rgb(0xFFFFFF);
inline constexpr Color kTextDark = Rgb(0x3E2723);
inline constexpr Color kGold = Rgb(0xFFD54F);

inline constexpr float kMinTouchSize = 88.f;  // reference pixels, each way
inline constexpr float kButtonRadius = 18.f;
inline constexpr float kCardRadius = 24.f;
inline constexpr float kTitleBarHeight = 80.f;

}  // namespace style

// Procedural sprite names the front end draws.
namespace sprites {
inline constexpr const char* kCircle = "circle";
inline constexpr const char* kPadlock = "padlock";
inline constexpr const char* kPlayVideo = "play_video";
inline constexpr const char* kCoin = "coin";
inline constexpr const char* kStar = "star";
inline constexpr const char* kHand = "hand";      // points up; turn the image to point elsewhere
inline constexpr const char* kBulb = "bulb";
inline constexpr const char* kMarker = "marker";
}  // namespace sprites

// Anchors and offsets for a new UIRect (reference pixels, y down).
struct Placement {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 offsetMin{-50.f, -50.f};
  Vec2 offsetMax{50.f, 50.f};

  // `size` with its `pivot` (0,0 = its top left) at the parent's `anchor`
  // point moved by `position`.
  static Placement At(Vec2 anchor, Vec2 size, Vec2 position = {0.f, 0.f}, Vec2 pivot = {0.5f, 0.5f});
  static Placement Centered(Vec2 size, Vec2 position = {0.f, 0.f});
  // The parent's rectangle less `inset` on every side.
  static Placement Fill(float inset = 0.f);
  static Placement Anchored(Vec2 anchorMin, Vec2 anchorMax, Vec2 offsetMin = {0.f, 0.f},
                            Vec2 offsetMax = {0.f, 0.f});
  bool pointAnchored() const { return anchorMin == anchorMax; }
  void ApplyTo(UIRect& r) const;
};

struct TextStyle {
  float fontSize = 28.f;
  Color color = style::kTextLight;
  bool bold = false;
  TextAlign alignment = TextAlign::Center;
  bool outline = true;
};
// Bold white with an outline (titles, numbers) / dark body text on a card.
TextStyle TitleText(float fontSize = 40.f);
TextStyle BodyText(float fontSize = 28.f);

enum class ButtonStyle { Primary, Secondary, Danger, Locked };
Color ButtonColor(ButtonStyle style);

struct ButtonOptions {
  ButtonOptions() = default;
  ButtonOptions(std::string labelText, ButtonStyle buttonStyle = ButtonStyle::Primary)  // NOLINT: {"Play"} reads well
      : label(std::move(labelText)), style(buttonStyle) {}

  std::string label;
  ButtonStyle style = ButtonStyle::Primary;
  float fontSize = 32.f;
  std::string icon;            // a sprite drawn on the button (left of the label, if any)
  bool rewardedBadge = false;  // the small play-video badge of a rewarded option
  float cornerRadius = style::kButtonRadius;
};

struct Panel {
  GameObject* root = nullptr;  // fills the parent; dims (and blocks) what is behind
  Image* card = nullptr;
  Text* title = nullptr;
  GameObject* body = nullptr;  // the card below the title bar, with a margin
};

// A screen-space canvas (a new scene root unless `parent` is given).
Canvas* MakeCanvas(Engine& engine, std::string name = "Canvas", int sortingOrder = 0, GameObject* parent = nullptr);
// A plain UI object: a container for others.
GameObject* MakeRect(GameObject* parent, std::string name, const Placement& place);
Image* MakeImage(GameObject* parent, std::string name, const Placement& place, Color color = style::kTextLight,
                 std::string sprite = {});
Text* MakeText(GameObject* parent, std::string name, const Placement& place, std::string text,
               const TextStyle& textStyle = {});
// A rounded button of the style's colour with a "Label" text child; a
// point-anchored placement smaller than 88x88 grows to it around its centre.
// Locked buttons carry a padlock badge (they stay interactable: the game
// decides what a tap on a locked item does).
Button* MakeButton(GameObject* parent, std::string name, const Placement& place, const ButtonOptions& options = {});
Text* LabelOf(const Button* button);  // the "Label" child's text, or null
// Groove, fill and round handle ("Background", "Fill", "Handle").
Slider* MakeSlider(GameObject* parent, std::string name, const Placement& place, float minValue = 0.f,
                   float maxValue = 1.f, float value = 0.f);
InputField* MakeInputField(GameObject* parent, std::string name, const Placement& place, std::string placeholder = {},
                           int characterLimit = 0);
// A groove with a "Fill" image child; returns the fill (set its fillAmount).
Image* MakeProgressBar(GameObject* parent, std::string name, const Placement& place, float fill = 0.f,
                       Color fillColor = style::kPrimary);
// A centred card with a title bar and a soft shadow at `card`, over a dim
// layer filling the parent (the panels of docs/art.md).
Panel MakePanel(GameObject* parent, std::string name, std::string title,
                const Placement& card = Placement::Centered({760.f, 520.f}), bool dimBackground = true);
// A clipping view with a "Content" child of `contentSize` at its top left.
ScrollView* MakeScrollView(GameObject* parent, std::string name, const Placement& place, Vec2 contentSize,
                           bool vertical = true, bool horizontal = false);

}  // namespace eng::ui

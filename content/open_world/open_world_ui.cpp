/*
 * Builds the open world's screens in one pass and returns pointers to the parts that other code
 * shows, hides or binds; the only code here that runs afterwards is the toast timer. Clicks reach
 * the game through operation names given as strings, so the compiler does not check their
 * spelling. Hints, toasts and pick panels are created inactive and wait for someone to activate
 * them. The shared gameplay UI has to exist first, because its driving canvas, panels canvas and
 * level-complete panel are extended in place.
 */
#include "content/open_world/open_world_ui.h"

#include "content/open_world/world_parts.h"
#include "engine/ui/ui_builder.h"
#include "game/level/game_manager.h"
#include "services/character/on_foot_controls.h"

namespace content {

namespace ui = eng::ui;
namespace style = eng::ui::style;
using ui::ButtonStyle;
using ui::Placement;

// Counting restarts at each activation, so a toast shown a second time gets its full duration
// again.
void ToastTimer::OnEnable() { shown_ = 0.f; }
void ToastTimer::Update() {
  shown_ += eng::Time::deltaTime();
  // The object is only deactivated, not destroyed, so the same toast can be shown any number of
  // times.
  if (shown_ >= seconds) gameObject()->SetActive(false);
}

namespace {

// A card that sits over the world without dimming it or taking the pointer.
eng::GameObject* InfoCard(eng::GameObject* parent, const char* name, const Placement& place, const char* title,
                          const char* body) {
  // Neither the card nor its title bar is a raycast target, so a touch on them still reaches the
  // controls underneath. The card comes back inactive.
  ui::Image* card = ui::MakeImage(parent, name, place, style::kCard);
  card->cornerRadius = style::kCardRadius;
  card->raycastTarget = false;
  ui::Image* bar = ui::MakeImage(card->gameObject(), "TitleBar",
                                 Placement::Anchored({0.f, 0.f}, {1.f, 0.f}, {0.f, 0.f}, {0.f, 56.f}), style::kTitleBar);
  bar->cornerRadius = style::kCardRadius;
  bar->raycastTarget = false;
  ui::MakeText(bar->gameObject(), "Title", Placement::Fill(6.f), title, ui::TitleText(30.f));
  // The body text starts 64 below the card's top: 56 for the title bar plus a gap of 8.
  ui::MakeText(card->gameObject(), "Body", Placement::Anchored({0.f, 0.f}, {1.f, 1.f}, {18.f, 64.f}, {-18.f, -12.f}), body,
               ui::BodyText(24.f));
  card->gameObject()->SetActive(false);
  return card->gameObject();
}

// An info card the player can also put away, and that goes by itself after
// a while: the zone that showed it may not sense its visitor leave.
eng::GameObject* Dismissable(eng::GameObject* card) {
  card->AddComponent<ToastTimer>()->seconds = 14.f;
  if (eng::GameObject* body = card->Find("Body")) {
    // Lifts the text's lower edge from 12 to 92 above the card's bottom, to make room for the 88
    // high OK button. It depends on InfoCard naming its text "Body".
    auto* r = body->GetComponent<ui::UIRect>();
    r->offsetMax.y = -92.f;
  }
  ui::ButtonOptions ok("OK", ButtonStyle::Primary);
  ok.fontSize = 24.f;
  // OK does what the timer does, deactivating the card, so whichever comes first ends the showing.
  ui::MakeButton(card, "Ok", Placement::At({1.f, 1.f}, {96.f, 88.f}, {-10.f, -8.f}, {1.f, 1.f}), ok)
      ->onClick.Add(card, "SetActive", eng::Value(false));
  return card;
}

// Makes a hidden one-line message whose own timer puts it away, so the caller only has to activate
// it. All toasts share one place at the top centre, so two shown together cover each other.
eng::GameObject* Toast(eng::GameObject* parent, const char* name, const char* text, float seconds) {
  ui::Image* pill = ui::MakeImage(parent, name, Placement::At({0.5f, 0.f}, {620.f, 64.f}, {0.f, 104.f}, {0.5f, 0.f}),
                                  style::kPill);
  pill->cornerRadius = 30.f;
  pill->raycastTarget = false;
  ui::MakeText(pill->gameObject(), "Text", Placement::Fill(6.f), text, ui::TitleText(28.f));
  pill->gameObject()->AddComponent<ToastTimer>()->seconds = seconds;
  pill->gameObject()->SetActive(false);
  return pill->gameObject();
}

// The operations that differ between a pick made while driving and one made on foot; PickRow binds
// them by name to the game manager.
struct PickButtons {
  const char* video;      // operation of the video button (on the controller)
  bool videoRequest;      // the button also asks for the video itself (on-foot picks)
  const char* coins;
};

// A row of [Watch video] [2000] [Close] bound to `gm`.
eng::GameObject* PickRow(eng::GameObject* parent, const char* name, game::GameManager* gm, const PickButtons& ops,
                         eng::Component* videoRequest) {
  // The row takes the bottom 100 units of its parent, clear of the price text that PickPanel puts
  // at the top.
  eng::GameObject* row = ui::MakeRect(parent, name, Placement::Anchored({0.f, 1.f}, {1.f, 1.f}, {0.f, -100.f}, {0.f, 0.f}));
  ui::ButtonOptions video("Watch video", ButtonStyle::Secondary);
  video.icon = ui::sprites::kPlayVideo;
  video.rewardedBadge = true;
  video.fontSize = 26.f;
  ui::Button* v = ui::MakeButton(row, "WatchVideo", Placement::At({0.f, 0.5f}, {250.f, 96.f}, {0.f, 0.f}, {0.f, 0.5f}), video);
  // Needs both the flag and a component; otherwise the button calls the controller's operation
  // alone.
  if (ops.videoRequest && videoRequest) v->onClick.Add(videoRequest, "Request");
  v->onClick.Add(gm, ops.video);
  // The 2000 is only a label. No amount is passed to gm, so a new price has to be changed there as
  // well as in the texts here.
  ui::ButtonOptions coins("2000", ButtonStyle::Primary);
  coins.icon = ui::sprites::kCoin;
  coins.fontSize = 30.f;
  ui::MakeButton(row, "Coins", Placement::At({0.5f, 0.5f}, {220.f, 96.f}, {0.f, 0.f}), coins)->onClick.Add(gm, ops.coins);
  ui::ButtonOptions close("Close", ButtonStyle::Danger);
  close.fontSize = 26.f;
  // The same closing operation serves the rows of all three pick panels.
  ui::MakeButton(row, "Close", Placement::At({1.f, 0.5f}, {150.f, 96.f}, {0.f, 0.f}, {1.f, 0.5f}), close)
      ->onClick.Add(gm, "closePickOpenWorldTracterPanel");
  return row;
}

// Returns the panel hidden and without buttons; the caller adds them with PickRow to the child
// found at "Card/Body".
eng::GameObject* PickPanel(eng::GameObject* panels, const char* name, const char* title, const char* body) {
  ui::Panel panel = ui::MakePanel(panels, name, title,
                                  Placement::At({0.5f, 0.f}, {720.f, 300.f}, {0.f, 96.f}, {0.5f, 0.f}), false);
  ui::MakeText(panel.body, "Price", Placement::Anchored({0.f, 0.f}, {1.f, 0.f}, {0.f, 0.f}, {0.f, 60.f}), body,
               ui::BodyText(24.f));
  panel.root->SetActive(false);
  return panel.root;
}

}  // namespace

// Both core.rccCanvas and core.levelComplete are used without a null check, so the gameplay UI
// must be complete before this call.
OpenWorldUi BuildOpenWorldUi(eng::Engine& engine, game::GameManager* gm, const GameplayUi& core) {
  OpenWorldUi u;
  auto scope = engine.Build();

  // --- On foot ---------------------------------------------------------------------------
  // Below the HUD, so its buttons take the pointer before the look pad does.
  ui::Canvas* foot = ui::MakeCanvas(engine, "PlayerCanvas", -1);
  u.canvasPlayer = foot->gameObject();
  // The pad is fully transparent but covers the whole canvas to catch drags. It is created first,
  // so the joystick and the door button lie above it and get their touches before it does.
  ui::Image* pad = ui::MakeImage(u.canvasPlayer, "LookPad", Placement::Fill(), eng::Color(0.f, 0.f, 0.f, 0.f));
  pad->gameObject()->AddComponent<svc::OnFootLookPad>();
  ui::Image* base = ui::MakeImage(u.canvasPlayer, "Joystick", Placement::At({0.f, 1.f}, {230.f, 230.f}, {40.f, -34.f}, {0.f, 1.f}),
                                  eng::Color(0.1f, 0.1f, 0.1f, 0.4f), ui::sprites::kCircle);
  ui::Image* knob = ui::MakeImage(base->gameObject(), "Knob", Placement::Centered({96.f, 96.f}),
                                  eng::Color(1.f, 1.f, 1.f, 0.85f), ui::sprites::kCircle);
  // With the knob out of the way of the pointer, touches land on the base, which carries the
  // joystick component.
  knob->raycastTarget = false;
  auto* stick = base->gameObject()->AddComponent<svc::OnFootJoystick>();
  stick->knob = knob->gameObject();
  ui::MakeText(u.canvasPlayer, "WalkHint", Placement::At({0.f, 1.f}, {300.f, 40.f}, {40.f, -272.f}, {0.f, 1.f}),
               "Walk: stick or WASD", ui::TitleText(22.f));
  ui::ButtonOptions door("Get in", ButtonStyle::Primary);
  door.fontSize = 40.f;
  ui::Button* enter = ui::MakeButton(u.canvasPlayer, "EnterDoor",
                                     Placement::At({1.f, 1.f}, {220.f, 130.f}, {-40.f, -40.f}, {1.f, 1.f}), door);
  // Calls the same operation as the on-foot video button, but without asking for a video.
  enter->onClick.Add(gm, "pickOpenWorldTractor_ByCharacter");
  u.enterDoor = enter->gameObject();
  u.enterDoor->SetActive(false);

  // --- Driving ---------------------------------------------------------------------------
  ui::ButtonOptions out("Get out", ButtonStyle::Secondary);
  out.fontSize = 28.f;
  // As a child of the driving canvas it appears and disappears with that canvas, so it needs no
  // hiding of its own.
  ui::Button* exit = ui::MakeButton(core.rccCanvas, "ExitVehicle",
                                    Placement::At({0.f, 0.f}, {150.f, 88.f}, {396.f, 8.f}, {0.f, 0.f}), out);
  exit->onClick.Add(gm, "ExitVehicle");
  u.exitButton = exit->gameObject();

  eng::GameObject* panels = engine.FindByPath("PanelsCanvas");
  // --- Hints, popups and toasts ---------------------------------------------------------------
  u.pickTractorPopup = InfoCard(panels, "PickTractorPopup", Placement::At({0.5f, 0.f}, {560.f, 150.f}, {0.f, 100.f}, {0.5f, 0.f}),
                                "Trolley", "Reverse slowly up to the trolley to hitch it.");
  u.welcomePopup = Dismissable(InfoCard(panels, "WelcomePopup",
                                        Placement::At({0.f, 0.f}, {430.f, 270.f}, {132.f, 130.f}, {0.f, 0.f}),
                                        "Green Valley Farm",
                                        "Walk to the green tractor and tap Get in. Tractors at the green rings "
                                        "cost 2000 coins or a video."));
  u.pondPopup = Dismissable(InfoCard(panels, "PondPopup", Placement::At({0.f, 0.f}, {430.f, 230.f}, {132.f, 130.f}, {0.f, 0.f}),
                                     "The pond", "Tractors can ford it, but the banks are muddy."));
  u.windmillBanner = InfoCard(panels, "WindmillBanner", Placement::At({0.5f, 0.f}, {600.f, 210.f}, {0.f, 100.f}, {0.5f, 0.f}),
                              "Windmill Hill", "The old mill turns again!");
  ui::ButtonOptions skip("Skip", ButtonStyle::Secondary);
  skip.fontSize = 24.f;
  // Left without a listener here; it is returned as a Button so that the scene can bind it.
  u.windmillSkip = ui::MakeButton(u.windmillBanner, "Skip", Placement::At({1.f, 1.f}, {120.f, 88.f}, {-12.f, -8.f}, {1.f, 1.f}), skip);
  u.fuelToast = Toast(panels, "FuelToast", "Fuel station: tank filled up!", 3.f);
  u.marketToast = Toast(panels, "MarketToast", "Welcome to the market!", 4.f);
  u.fedToast = Toast(panels, "FedToast", "The cows are fed! +10 coins", 4.f);
  u.unloadToast = Toast(panels, "UnloadToast", "Trolley unhooked at the hay store", 4.f);
  u.hitchToast = Toast(panels, "HitchToast", "Trolley hitched!", 3.f);

  // --- Pick panels -------------------------------------------------------------------------
  eng::GameObject* requests = engine.CreateObject("RewardedRequest");
  // One request component serves every on-foot row.
  eng::Component* request = requests->AddComponent<RewardedVideoRequest>();
  const PickButtons driving{"pickOpenWorldTractor", false, "pickOpenWorldTractor_Coins"};
  const PickButtons onFoot{"pickOpenWorldTractor_ByCharacter", true, "pickOpenWorldTractor_ByCharacter_WithCoins"};

  u.tracterSelectPanel = PickPanel(panels, "OpenWorldTracterSelectPopupPanel", "Swap to this tractor?",
                                   "Watch a video or pay 2000 coins to drive it.");
  PickRow(u.tracterSelectPanel->Find("Card/Body"), "Buttons", gm, driving, request);
  u.vehiclePickPanel = PickPanel(panels, "OpenWorldVehiclePick", "Take this tractor?",
                                 "Watch a video or pay 2000 coins, and climb in.");
  PickRow(u.vehiclePickPanel->Find("Card/Body"), "Buttons", gm, onFoot, request);
  u.hiluxPickPanel = PickPanel(panels, "OpenWorldHiluxPick", "Take the pickup truck?",
                               "Watch a video or pay 2000 coins to drive it.");
  eng::GameObject* hiluxBody = u.hiluxPickPanel->Find("Card/Body");
  // Both rows fill the same strip of the body and would overlap if shown together, so the mode
  // component is given the two of them to choose from.
  auto* mode = u.hiluxPickPanel->AddComponent<PickPanelMode>();
  mode->drivingButtons = PickRow(hiluxBody, "DrivingButtons", gm, driving, request);
  mode->onFootButtons = PickRow(hiluxBody, "OnFootButtons", gm, onFoot, request);

  // --- Level complete: back to roaming --------------------------------------------------------
  if (eng::GameObject* body = core.levelComplete->Find("Card/Body")) {
    if (eng::GameObject* next = body->Find("Next")) {
      auto* b = next->GetComponent<ui::Button>();
      // Clearing comes first, or the button would still carry out its earlier action as well as
      // the open world one.
      b->onClick.Clear();
      b->onClick.Add(gm, "Next_OpenWorld");
      if (ui::Text* label = ui::LabelOf(b)) label->text = "Next";
      // Three buttons, each 200 wide, sit at -210, 0 and 210, which leaves gaps of 10 between
      // them. Home is only moved and keeps its listeners.
      next->GetComponent<ui::UIRect>()->Place({0.5f, 1.f}, {200.f, 96.f}, {210.f, -10.f}, {0.5f, 1.f});
    }
    if (eng::GameObject* home = body->Find("Home")) {
      home->GetComponent<ui::UIRect>()->Place({0.5f, 1.f}, {200.f, 96.f}, {-210.f, -10.f}, {0.5f, 1.f});
    }
    ui::MakeButton(body, "Continue", Placement::At({0.5f, 1.f}, {200.f, 96.f}, {0.f, -10.f}, {0.5f, 1.f}),
                   {"Roam", ButtonStyle::Secondary})
        ->onClick.Add(gm, "Next_OpenWorld_WatchVideo");
  }
  // The pick panels sit over the hints; what answers them goes over the panels.
  for (eng::GameObject* top : {core.notEnoughCoins, core.pausePanel, core.levelComplete, core.levelFail, core.loadingPanel,
                               core.fade, core.fadeIn}) {
    // Each call moves its panel to the end, so the list order becomes the stacking order and
    // fadeIn finishes on top. This has to run after the pick panels are made; null entries are
    // skipped.
    if (top) top->SetAsLastSibling();
  }
  return u;
}

}  // namespace content

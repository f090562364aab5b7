#include "content/foundation/save_notice.h"

#include <cerrno>

#include "engine/ui/ui_builder.h"

namespace content {

namespace ui = eng::ui;
using eng::ui::Placement;

void SaveNoticeCard::Bind(eng::TypeBuilder<SaveNoticeCard>& t) {
  t.field("seconds", &SaveNoticeCard::seconds).op("Close", &SaveNoticeCard::Close);
}

// Real time: the card must also go away while the game is paused.
void SaveNoticeCard::OnEnable() { shownAt_ = eng::Time::unscaledTime(); }

void SaveNoticeCard::Update() {
  if (eng::Time::unscaledTime() - shownAt_ >= seconds) Close();
}

void SaveNoticeCard::Close() { gameObject()->SetActive(false); }

std::string SaveProblemText(const eng::PrefWriteProblem& problem) {
  std::filesystem::path folder = problem.file.parent_path();
  if (folder.empty()) folder = ".";
  const std::string head = eng::Cat("Progress can't be saved: ", folder.string());
  switch (problem.error) {
    case EROFS:
    case EACCES:
    case EPERM:
      return head + " is read-only";
    case ENOSPC:
    case EDQUOT:
      return head + " is full";
    default:
      return head + " can't be written";
  }
}

void SaveProblemNotice::FrameUpdate(double /*realDt*/) {
  if (shown_) return;
  const std::optional<eng::PrefWriteProblem>& problem = engine_.prefs().writeProblem();
  if (!problem) return;
  shown_ = true;
  const std::string text = SaveProblemText(*problem);
  eng::LogWarning(eng::Cat("Told the player: ", text));

  // Above the HUD and the panels; kept across scene loads.
  ui::Canvas* canvas = ui::MakeCanvas(engine_, kSaveNotice, 90);
  // The HUD's reference room, so the card keeps clear of its side buttons.
  canvas->minReferenceWidth = 1000.f;
  canvas->minReferenceHeight = 640.f;
  eng::GameObject* root = canvas->gameObject();
  engine_.DontDestroyOnLoad(root);
  auto scope = engine_.Build();
  // Narrow enough to leave the HUD's side buttons free at the smallest window.
  ui::Image* card = ui::MakeImage(root, "Card", Placement::At({0.5f, 0.f}, {700.f, 150.f}, {0.f, 104.f}, {0.5f, 0.f}),
                                  ui::style::kCard);
  card->cornerRadius = ui::style::kCardRadius;
  ui::Image* stripe = ui::MakeImage(card->gameObject(), "Stripe",
                                    Placement::Anchored({0.f, 0.f}, {0.f, 1.f}, {10.f, 22.f}, {20.f, -22.f}),
                                    ui::style::kDanger);
  stripe->cornerRadius = 5.f;
  stripe->raycastTarget = false;
  ui::TextStyle body = ui::BodyText(26.f);
  body.alignment = ui::TextAlign::Left;
  ui::MakeText(card->gameObject(), "Message", Placement::Anchored({0.f, 0.f}, {1.f, 1.f}, {34.f, 14.f}, {-150.f, -14.f}),
               text, body);
  ui::Button* ok = ui::MakeButton(card->gameObject(), "Ok",
                                  Placement::At({1.f, 0.5f}, {110.f, 88.f}, {-18.f, 0.f}, {1.f, 0.5f}), {"OK"});
  auto* notice = root->AddComponent<SaveNoticeCard>();
  ok->onClick.Add(notice, "Close");
}

}  // namespace content

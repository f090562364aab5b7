#pragma once
// Tells the player, once a run, that progress cannot be saved (the data folder is
// read-only, full or not ours): a card below the HUD with the reason in plain
// words, over every scene, until OK is tapped or 12 s of real time have passed.
// The game goes on under it; the log has the technical reason.
#include <string>

#include "engine/core/engine.h"

namespace content {

// The card's root object: "SaveNotice/Card/Message", "SaveNotice/Card/Ok".
inline constexpr const char* kSaveNotice = "SaveNotice";

class SaveNoticeCard : public eng::Component {
  FH_COMPONENT(SaveNoticeCard, eng::Component)
 public:
  float seconds = 12.f;  // real time on screen
  void OnEnable() override;
  void Update() override;
  void Close();
  static void Bind(eng::TypeBuilder<SaveNoticeCard>& t);

 private:
  double shownAt_ = 0;
};

// Watches the engine's preference store and shows the card the first time a
// write fails.
class SaveProblemNotice : public eng::EngineModule {
 public:
  explicit SaveProblemNotice(eng::Engine& engine) : engine_(engine) {}
  void FrameUpdate(double realDt) override;
  bool shown() const { return shown_; }

 private:
  eng::Engine& engine_;
  bool shown_ = false;
};

// "Progress can't be saved: FOLDER is read-only" (or "is full", "can't be written").
std::string SaveProblemText(const eng::PrefWriteProblem& problem);

}  // namespace content

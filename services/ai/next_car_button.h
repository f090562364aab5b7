#pragma once
// The AI package's next-car button: on the object of a UI button, each click
// moves to the next car of its line-up (round to the first after the last),
// shows that car and hides the others, and writes its index to "SelectedCar".
// A line-up of `carCount` with no car objects only counts (the cars are
// records elsewhere, like the vehicle manager's).
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/widgets.h"

namespace svc {

class NextCarButton : public eng::Component {
  FH_COMPONENT(NextCarButton, eng::Component)
 public:
  std::vector<eng::Ref<eng::GameObject>> cars;
  int carCount = 0;  // used when `cars` is empty
  int current = 0;
  eng::Ref<eng::ui::Text> label;  // shows "Car N" when set

  void NextCar();
  int count() const;

  void Start() override;
  void OnDestroy() override;
  static void Bind(eng::TypeBuilder<NextCarButton>& t);

 private:
  void Show();
  int listener_ = -1;
};

}  // namespace svc

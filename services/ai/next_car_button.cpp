/*
 * Steps an index through a line-up of cars: Start hooks the button and brings the index into
 * range, NextCar advances and saves it, and both redraw through Show.
 */
#include "services/ai/next_car_button.h"

namespace svc {

void NextCarButton::Bind(eng::TypeBuilder<NextCarButton>& t) {
  t.field("cars", &NextCarButton::cars)
      .field("carCount", &NextCarButton::carCount)
      .field("current", &NextCarButton::current)
      .op("NextCar", &NextCarButton::NextCar);
}

int NextCarButton::count() const { return cars.empty() ? std::max(carCount, 0) : static_cast<int>(cars.size()); }

void NextCarButton::Start() {
  if (auto* button = gameObject()->GetComponent<eng::ui::Button>()) {
    listener_ = button->AddListener([this] { NextCar(); });
  }
  const int n = count();
  // % keeps the dividend's sign in C++, hence the second step: with 4 cars, -1 becomes 3 and 5
  // becomes 1.
  if (n > 0) current = ((current % n) + n) % n;
  Show();
}

void NextCarButton::OnDestroy() {
  // Still -1 when Start found no button, so there is nothing to remove.
  if (listener_ < 0) return;
  if (auto* button = gameObject()->GetComponent<eng::ui::Button>()) button->RemoveListener(listener_);
}

void NextCarButton::NextCar() {
  const int n = count();
  if (n <= 0) {
    eng::LogWarning(eng::Cat("NextCarButton on '", gameObject()->name(), "' has no cars"));
    return;
  }
  current = (current + 1) % n;
  eng::Prefs::SetInt("SelectedCar", current);
  Show();
}

void NextCarButton::Show() {
  for (std::size_t i = 0; i < cars.size(); ++i) {
    if (cars[i]) cars[i]->SetActive(static_cast<int>(i) == current);
  }
  if (label) label->text = eng::Cat("Car ", current + 1);
}

}  // namespace svc

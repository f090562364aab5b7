#pragma once
// The advertising pieces of the scenes, with their settings from
// assets/ads/ad_units.json (unit identifiers, the SDK key, banner anchors and
// the interval settings; a bad or missing file is logged and the built-in
// test units are used).
//
// The splash carries the ad service with its loading image, its no-advert
// panel and a job queue, and the interval settings: all of them survive
// scene loads. Every gameplay scene carries a forced-advert timer with its
// advert-break panel, and a job queue of its own.
#include <filesystem>

#include "content/ads/ad_settings.h"

namespace eng {
class Engine;
}

namespace content {

// assets/ads/ad_units.json under the assets folder.
std::filesystem::path AdSettingsFile();

// The splash's ad service, job queue and interval settings.
void BuildAdService(eng::Engine& engine);
// A gameplay scene's forced-advert timer, its advert-break panel and a job
// queue; the scene's pause, result and loading panels are its protected panels.
void BuildAdPacing(eng::Engine& engine);

}  // namespace content

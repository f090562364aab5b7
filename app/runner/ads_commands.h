#pragma once
// Scenario commands that steer the mediation-SDK stand-in and look at it. A
// UNIT is an ad unit identifier or the role of one of the ad service's units:
// banner, banner2, mrec, interstitial, acting, forced, rewarded, appopen.
// SDK notifications arrive at the SDK's update in the next frame, so a script
// lets a frame pass (`frames 1`) before it checks what a command caused.
//
//   ads fill all|none|settings|UNIT...   which loads fill from now on
//   ads fail load UNIT [N]               the next N loads of UNIT fail (all, without N)
//   ads fail display UNIT                its next show fails to display
//   ads fail clear                       no more injected failures or faults
//   ads duplicate reward|revenue         the next such notification comes twice
//   ads drop reward|revenue|hidden       the next such notification never comes
//   ads close / ads reward / ads click [UNIT]
//                                        the advert on screen closes / earns its
//                                        reward / is tapped (or the banner UNIT)
//   ads internet on|off                  the device's reachability
//   ads menu on|off                      the main menu is the running screen
//   ads mode scripted|simulated          the SDK's behaviour, with its defaults
//   ads rewarded                         asks for a rewarded video whose action
//                                        counts for `expect ad rewards`
//   expect ad showing|none|UNIT          a full-screen advert (that one) is up / none is
//   expect ad ready|notready UNIT        the unit holds a loaded advert
//   expect ad onscreen|offscreen UNIT    a banner or MREC shows an advert
//   expect ad loads N UNIT               load requests made for the unit so far
//   expect ad reports N                  impressions reported by the ad service
//   expect ad rewards N                  reward actions of `ads rewarded` run
namespace eng {
class Engine;
}

namespace app {
class ScriptRunner;
void AddAdsCommands(ScriptRunner& runner, eng::Engine& engine);
}  // namespace app

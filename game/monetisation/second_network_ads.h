#pragma once
// What the ad hub asks of the second ad network's game side: show its interstitial in place of a
// mediated one, and hold back its app-open ads while a Google-served interstitial is on screen.
// The second network's components fill these in when they wake and clear them when destroyed;
// an empty entry means that component is not in the scene, and the hub skips the call.
//
//   game::secondNetworkAds(world()).showInterstitial = [this] { ShowAd(); };
#include <functional>

#include "engine/core/world.h"

namespace game {

struct SecondNetworkAds {
    std::function<void()> showInterstitial;  // InterstitialAdManager's ShowAd
    std::function<void()> pauseAppOpenAds;   // AppOpenAdManager's PauseAppOpenAds
};

inline SecondNetworkAds& secondNetworkAds(engine::World& world) {
    return world.state<SecondNetworkAds>();
}

}  // namespace game

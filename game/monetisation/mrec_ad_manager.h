#pragma once
// The second ad network's medium rectangle (300 x 250 at the bottom-left corner of the screen):
// MRecAdManager creates, loads and destroys its banner view; RectAd shows one while its own scene
// object is enabled and destroys the one stored last when the object is disabled. The manager
// lives with the scene that holds it; reached through Instance.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/single_instance.h"
#include "services/ad_network.h"

namespace game {

class MRecAdManager : public engine::Component, public engine::SingleInstance<MRecAdManager> {
public:
    std::string _adUnitId;  // set in the scene; no default

    static constexpr services::AdSize MrecSize = services::AdSize::mediumRectangle();
    static constexpr services::AdPosition MrecPosition = services::AdPosition::BottomLeft;

    void Awake() override;

    // Creates and loads a new banner view and stores it; an earlier one is not destroyed here.
    void ShowMrec();
    // Destroys the stored banner view; the field keeps its reference.
    void HideMrec();

    // The last banner view ShowMrec created (null before the first).
    const std::shared_ptr<services::BannerView>& BannerView() const { return _bannerView; }

private:
    std::shared_ptr<services::BannerView> _bannerView;
};

class RectAd : public engine::Component {
public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace game

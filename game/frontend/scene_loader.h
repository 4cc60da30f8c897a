#pragma once
// The shared part of the front end's loaders: a loading bar that fills over loadDuration seconds
// of scaled game time and then loads the scene after the active one in the build list. The
// loaders differ only in what starts the bar (their first frame, a mode button, the start
// button).
//
// The bar is updated before the check, so it is full in the frame that loads the next scene; a
// loadDuration of 0 or less loads in the first Update after the trigger. Frame times are never
// negative and a trigger while loading is ignored, so the bar never moves backwards.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/graphic.h"

namespace game {

class SceneLoader : public engine::Component {
public:
    // Settings.
    engine::Ref<engine::ui::Image> loadingBar;  // a filled image: its fill amount is the progress
    engine::Ref<engine::ui::Image> loadingParent;  // the bar's container, shown when loading starts
    float loadDuration = 1;                        // seconds from the trigger to the scene change

    // Run-time state.
    float timer = 0;  // scaled seconds since loading started
    bool isLoading = false;

    // Loads, at the end of this frame, the scene whose build index follows the active one.
    void LoadNextScene();

    void Update() override;

protected:
    // Shows the bar's container and starts the bar from 0.
    void StartLoading();
    // The pre-game interstitial: the mediation hub's while the remote switch says so (also
    // before the remote values are ready), otherwise the second network's. Returns at once;
    // the outcome is not observed. An absent component is skipped with one warning per world.
    void ShowPreGameInterstitial();
};

}  // namespace game

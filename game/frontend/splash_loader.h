#pragma once
// The splash scene's loader: starts the bar on its first frame.
#include "game/frontend/scene_loader.h"

namespace game {

class SplashLoader : public SceneLoader {
public:
    void Start() override { StartLoading(); }
};

}  // namespace game
